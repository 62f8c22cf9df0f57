/*
 * Stores mail on disk as files named after a message id in one directory. Each id has a control
 * file holding the SMTP envelope and a wake time, the message itself and, when splitFiles is set,
 * its header and body parsed apart. write() creates these under temporary names, freeze() renames
 * them with the control file last, and discard() drops them. exists() looks only for the final
 * control file, so an id counts as stored from that rename on. update() replaces a stored control
 * file through a temporary and a rename, read() and remove() use final names, and Walker lists the
 * directory to hand back each stored id with its envelope.
 */
#include "libfridge/Backend.h"

#include "libbase/Binding.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libfridge/ControlFile.h"
#include "libfridge/Logging.h"
#include "libio/Copy.h"
#include "libio/Directory.h"
#include "libio/InputStream.h"
#include "libio/OutputStream.h"
#include "libio/posix/DiskFile.h"
#include "libio/posix/DiskFilesystem.h"
#include "liblog/MessageProxy.h"
#include "libmime/DeviceStore.h"
#include "libmime/Entity.h"
#include "libmime/ParserFlags.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpVariables.h"

#include <vector>

namespace tamrix {
namespace fridge {

namespace {

// Owner read and write, group read, nothing for others.
const io::AccessPermissions STORE_FILE_PERMISSIONS = io::fromMode(0640);

io::DiskFilesystem& storeFilesystem()
{
    return io::DiskFilesystem::instance();
}

// Creates the file exclusively and, once it is there, notes it in made.
base::SharedPtr<io::DiskFile> createStoreFile(const io::Path& path, std::vector<io::Path>& made)
{
    // OPEN_EXCLUSIVE fails if the path exists, so a file left by anyone else is never reused or
    // later deleted as one of ours.
    base::SharedPtr<io::DiskFile> file = storeFilesystem().openDiskFile(
        path, io::OPEN_WRITE | io::OPEN_CREATE | io::OPEN_EXCLUSIVE, STORE_FILE_PERMISSIONS);
    // Noted only after creation succeeds, so clean-up never deletes a file this call did not
    // create.
    made.push_back(path);
    return file;
}

// Deletes the file if it is there; errors are the caller's to ignore or not.
void unlinkIfPresent(const io::Path& path)
{
    // The check makes a missing file no error; a failing unlink still throws.
    if (storeFilesystem().exists(path))
        storeFilesystem().unlink(path);
}

// Deletes each path, ignoring failures: the clean-up of a failed operation
// must not hide the failure itself.
void unlinkQuietly(const std::vector<io::Path>& paths)
{
    for (const io::Path& path : paths) {
        try {
            unlinkIfPresent(path);
        } catch (...) {
        }
    }
}

void checkEnvelope(const smtp::SmtpEnvelope& envelope)
{
    // A stored envelope needs at least one recipient and no empty one; write(), update() and
    // readControl() all check this.
    TAMRIX_ASSERT(!envelope.recipients.empty());
    for (auto it = envelope.recipients.begin(); it != envelope.recipients.end(); ++it)
        TAMRIX_ASSERT(!it->empty());
}

[[noreturn]] void throwDuplicate(const std::string& id)
{
    throw debug::InvalidArgumentException(id + ": duplicate message id", __FILE__, __LINE__);
}

} // namespace

Backend::Backend(const io::Path& directory, const log::Log& log, bool splitFiles)
    : m_directory(directory), m_log(log), m_splitFiles(splitFiles)
{
    // Canonicalized once, so every path file() builds shares one normalized base.
    m_directory.canonicalize();
    if (!storeFilesystem().isDirectory(m_directory))
        throw debug::InvalidArgumentException("Not a directory: '" + m_directory.toString() + "'", __FILE__,
                                              __LINE__);
}

io::Path Backend::file(const std::string& id, const char* extension, bool temporary) const
{
    TAMRIX_ASSERT(!id.empty());
    // The name is the id, then the extension, then the temporary suffix when asked, so one id and
    // extension give a distinct file for each state.
    io::Path path(m_directory);
    path.down(id + extension + (temporary ? FILE_EXTENSION_TEMP : ""));
    return path;
}

void Backend::writeControl(const io::Path& path, const smtp::SmtpEnvelope& envelope,
                           const base::Timestamp& wakeTime, std::vector<io::Path>& made) const
{
    base::SharedPtr<io::DiskFile> file = createStoreFile(path, made);
    {
        // The stream is flushed and closed in its own scope before sync() runs, so its data is in
        // the file when it is synced.
        io::OutputStream stream(*file);
        stream << out::fridge_control(envelope, wakeTime);
        stream.flush();
    }
    // Syncing before any rename means a rename never exposes a control file whose content is not
    // yet on disk.
    file->sync();
    file.reset();
}

void Backend::readControl(const io::Path& path, smtp::SmtpEnvelope& envelope, base::Timestamp& wakeTime) const
{
    base::SharedPtr<io::DiskFile> file = storeFilesystem().openDiskFile(path, io::OPEN_READ, io::PERM_USER_RW);
    // Parsing into fresh objects and swapping only after the check leaves the caller's envelope
    // and wake time untouched when the file is bad.
    smtp::SmtpEnvelope fresh;
    base::Timestamp freshTime;
    {
        io::InputStream stream(*file);
        stream >> in::fridge_control(fresh, freshTime);
    }
    checkEnvelope(fresh);
    envelope.swap(fresh);
    wakeTime = freshTime;
}

void Backend::write(const std::string& id, const smtp::SmtpEnvelope& envelope,
                    base::SharedPtr<io::SeekableDevice> mail, const base::Timestamp& wakeTime) const
{
    // A final control file means the id is already stored.
    if (exists(id))
        throwDuplicate(id);
    checkEnvelope(envelope);

    // The exclusive creation of the control file claims the id: when it
    // fails, nothing of that id was touched and nothing is cleaned up.
    const io::Path control = file(id, FILE_EXTENSION_CONTROL, true);
    std::vector<io::Path> made;
    try {
        writeControl(control, envelope, wakeTime, made);

        const io::Path message = file(id, FILE_EXTENSION_MAIL, true);
        base::SharedPtr<io::DiskFile> messageFile = createStoreFile(message, made);
        // The device is rewound because the caller may have read it already; with split files it
        // is read a second time below.
        mail->seek(0, io::FROM_BEGIN);
        io::copy(*mail, *messageFile);
        messageFile->sync();
        messageFile.reset();

        if (m_splitFiles) {
            mail->seek(0, io::FROM_BEGIN);
            mime::Entity entity;
            // The parse reads the same device, rewound again after the copy.
            entity.parse(base::make_shared<mime::DeviceStore>(mail), mime::allParserFlags(), 1);
            const io::Path header = file(id, FILE_EXTENSION_HEADER, true);
            base::SharedPtr<io::DiskFile> headerFile = createStoreFile(header, made);
            {
                io::OutputStream stream(*headerFile);
                entity.dumpHeader(stream);
                stream.flush();
            }
            headerFile.reset();
            const io::Path body = file(id, FILE_EXTENSION_BODY, true);
            base::SharedPtr<io::DiskFile> bodyFile = createStoreFile(body, made);
            {
                io::OutputStream stream(*bodyFile);
                entity.dumpBody(stream);
                stream.flush();
            }
            bodyFile.reset();
        }
    } catch (...) {
        // Every file created so far is removed quietly, and the original exception is rethrown.
        unlinkQuietly(made);
        throw;
    }
}

void Backend::freeze(const std::string& id) const
{
    if (exists(id))
        throwDuplicate(id);
    std::vector<const char*> extensions;
    if (m_splitFiles) {
        extensions.push_back(FILE_EXTENSION_HEADER);
        extensions.push_back(FILE_EXTENSION_BODY);
    }
    extensions.push_back(FILE_EXTENSION_MAIL);
    extensions.push_back(FILE_EXTENSION_CONTROL);

    // Final names this commit made, the control file first once it is
    // there, so that a clean-up cut short leaves no stored mail behind.
    std::vector<io::Path> renamed;
    try {
        // Header and body go first, then the mail, and the control file last, so exists() turns
        // true only once the rest is under final names.
        for (const char* extension : extensions) {
            const io::Path final = file(id, extension, false);
            storeFilesystem().move(file(id, extension, true), final);
            renamed.insert(renamed.begin(), final);
        }
        // Syncing the directory makes the renames durable before freeze returns.
        storeFilesystem().syncDirectory(m_directory);
    } catch (...) {
        // Only final names are removed here; temporaries not yet moved stay in place.
        unlinkQuietly(renamed);
        throw;
    }
}

void Backend::discard(const std::string& id) const
{
    // All four temporary names are tried whatever m_splitFiles says; missing ones are skipped and
    // no error escapes.
    unlinkQuietly({file(id, FILE_EXTENSION_CONTROL, true), file(id, FILE_EXTENSION_MAIL, true),
                   file(id, FILE_EXTENSION_HEADER, true), file(id, FILE_EXTENSION_BODY, true)});
}

void Backend::update(const std::string& id, const smtp::SmtpEnvelope& envelope,
                     const base::Timestamp& wakeTime) const
{
    if (!exists(id))
        throw debug::InvalidArgumentException(id + ": was not frozen", __FILE__, __LINE__);
    checkEnvelope(envelope);
    // Only the fridge's thread updates a stored id, so a temporary control
    // file found here is the leftover of a crash, not a writer at work.
    const io::Path temporary = file(id, FILE_EXTENSION_CONTROL, true);
    unlinkIfPresent(temporary);
    std::vector<io::Path> made;
    writeControl(temporary, envelope, wakeTime, made);
    // The new control content goes under the temporary name first and then replaces the final file
    // in a single move.
    storeFilesystem().move(temporary, file(id, FILE_EXTENSION_CONTROL, false));
    storeFilesystem().syncDirectory(m_directory);
}

base::SharedPtr<io::DiskFile> Backend::read(const std::string& id, smtp::SmtpEnvelope& envelope,
                                            base::Timestamp& wakeTime) const
{
    // The control file is read and checked first; if it is bad, the mail file is never opened.
    readControl(file(id, FILE_EXTENSION_CONTROL, false), envelope, wakeTime);
    return storeFilesystem().openDiskFile(file(id, FILE_EXTENSION_MAIL, false), io::OPEN_READ, io::PERM_USER_RW);
}

void Backend::remove(const std::string& id) const
{
    // The control file goes first: once it is gone the mail is no longer
    // stored, whatever a crash leaves of the rest.
    unlinkIfPresent(file(id, FILE_EXTENSION_CONTROL, false));
    // Temporaries are removed too, and unlike discard() a failing unlink throws here.
    unlinkIfPresent(file(id, FILE_EXTENSION_CONTROL, true));
    unlinkIfPresent(file(id, FILE_EXTENSION_MAIL, false));
    unlinkIfPresent(file(id, FILE_EXTENSION_MAIL, true));
    if (m_splitFiles) {
        unlinkIfPresent(file(id, FILE_EXTENSION_HEADER, false));
        unlinkIfPresent(file(id, FILE_EXTENSION_HEADER, true));
        unlinkIfPresent(file(id, FILE_EXTENSION_BODY, false));
        unlinkIfPresent(file(id, FILE_EXTENSION_BODY, true));
    }
}

bool Backend::exists(const std::string& id) const
{
    // Only the final control file counts: temporaries or a lone mail file do not make an id
    // stored.
    return storeFilesystem().isFile(file(id, FILE_EXTENSION_CONTROL, false));
}

base::SharedPtr<Backend::Walker> Backend::walk() const
{
    // Each call opens a new listing of the directory.
    return base::make_shared<Walker>(*this, m_directory, m_log);
}

Backend::Walker::Walker(const Backend& backend, const io::Path& directory, const log::Log& log)
    : m_backend(backend), m_directory(directory), m_listing(storeFilesystem().openDir(directory)), m_log(log)
{
}

bool Backend::Walker::next(std::string& id, smtp::SmtpEnvelope& envelope, base::Timestamp& wakeTime)
{
    const std::string suffix = FILE_EXTENSION_CONTROL;
    for (std::string name; m_listing->next(name);) {
        // Only names longer than the control extension and ending in it give an id; a file named
        // just the extension is skipped.
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string candidate = name.substr(0, name.size() - suffix.size());
        // A control file without its final mail file is skipped.
        if (!storeFilesystem().exists(m_backend.file(candidate, FILE_EXTENSION_MAIL, false)))
            continue;
        try {
            m_backend.readControl(m_backend.file(candidate, FILE_EXTENSION_CONTROL, false), envelope, wakeTime);
        } catch (const std::exception& e) {
            m_log << (logging::ERROR_FRIDGE_READ_FAILED % base::Binding(smtp::variables::VAR_SMTP_MESSAGE_ID, candidate) %
                      base::Binding(log::VAR_MESSAGE, std::string(e.what())));
            continue;
        }
        id = candidate;
        return true;
    }
    // False once the listing is exhausted.
    return false;
}

} // namespace fridge
} // namespace tamrix
