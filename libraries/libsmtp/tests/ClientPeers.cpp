/*
 * Starts and watches the peer processes of the client tests. Every peer runs as a child of the
 * timeout program, with standard input from /dev/null and both output streams appended to one
 * file; Child spawns, polls and reaps it. Sink and Postfix pick a free port, start the server and
 * keep the child only once waitForPort connects, trying up to five times, while AioServer lets its
 * Python script bind port 0 and reads the port back from the output. The aiosmtpd server's records
 * are parsed anew from its tab-separated file on each request.
 */
#include "ClientPeers.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libcodec/Base64Decoder.h"
#include "libcodec/Codec.h"
#include "libio/IoException.h"
#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/Socket.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

// The current environment, handed unchanged to every spawned child.
extern char** environ;

namespace tamrix {
namespace smtp {
namespace clienttest {

const char* const SINK = "/usr/sbin/smtp-sink";
const char* const PYTHON = "/usr/bin/python3";

namespace {

const char* const TIMEOUT = "/usr/bin/timeout";
const char* const MASTER = "/usr/lib/postfix/sbin/master";
const char* const SMTPD = "/usr/lib/postfix/sbin/smtpd";
const char* const POSTCAT = "/usr/sbin/postcat";
// A peer outlives a crashed test by at most this long.
const char* const PEER_LIFETIME = "300";

// Sleeps by polling no descriptors for the time in whole milliseconds, so 0.025 becomes 25 ms.
void pause(double seconds)
{
    ::poll(nullptr, 0, static_cast<int>(seconds * 1000));
}

// The aiosmtpd server: binds port 0 on 127.0.0.1, prints "PORT <n>", and
// appends a tab-separated record for every event to records.txt.
const char* const AIO_SCRIPT = R"PY(
import asyncio, base64, logging, os, ssl, sys, time, ast
from aiosmtpd.smtp import SMTP, AuthResult

opts = ast.literal_eval(sys.argv[1])
directory = sys.argv[2]
out = open(os.path.join(directory, 'records.txt'), 'a', buffering=1, encoding='latin-1')

def note(*fields):
    out.write('\t'.join(str(f) for f in fields) + '\n')
    out.flush()

class Recorder(logging.Handler):
    def emit(self, record):
        if record.msg == '%r >> %r':
            line = record.args[1]
            if isinstance(line, (bytes, bytearray)):
                line = bytes(line).decode('latin-1')
            note('cmd', line)

log = logging.getLogger('mail.log')
log.setLevel(logging.INFO)
log.addHandler(Recorder())
log.propagate = False

class Handler:
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        note('ehlo', hostname, 1 if server._tls_protocol is not None else 0)
        if 'ehlo' in opts:
            return list(opts['ehlo'])
        session.host_name = hostname
        drop = [d.upper() for d in opts.get('drop', [])]
        kept = [r for r in responses[:-1] if r[4:].split(' ')[0].upper() not in drop]
        return kept + ['250-' + a for a in opts.get('add', [])] + [responses[-1]]

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in opts.get('refuse', []):
            return '550 5.1.1 <%s>: Recipient address rejected' % address
        if address in opts.get('rcpt', {}):
            return opts['rcpt'][address]
        envelope.rcpt_tos.append(address)
        envelope.rcpt_options.extend(rcpt_options)
        return '250 2.1.5 Ok'

    async def handle_DATA(self, server, session, envelope):
        note('mail', envelope.mail_from, ','.join(envelope.rcpt_tos), ' '.join(envelope.mail_options),
             ' '.join(envelope.rcpt_options), base64.b64encode(envelope.original_content).decode())
        if 'data_delay' in opts:
            await asyncio.sleep(opts['data_delay'])
        return opts.get('data_reply', '250 2.0.0 Ok: queued')

class Server(SMTP):
    cut_done = False

    async def push(self, status):
        # A reply cut by a lost connection: the bytes, then the close.
        if self.cut_done:
            return
        cut = opts.get('cut')
        text = status if isinstance(status, str) else bytes(status).decode('latin-1')
        if cut is not None and text.startswith(cut[0]):
            self.cut_done = True
            self._writer.write(cut[1].encode('latin-1'))
            await self._writer.drain()
            self.transport.close()
            return
        await super().push(status)

    async def smtp_XCLIENT(self, arg):
        note('xclient', arg)
        self.session.host_name = None
        await self.push('220 %s ESMTP' % self.hostname)

    async def smtp_XFORWARD(self, arg):
        note('xforward', arg)
        await self.push('250 2.0.0 Ok')

def authenticator(server, session, envelope, mechanism, auth_data):
    login = auth_data.login.decode('latin-1')
    password = auth_data.password.decode('latin-1')
    note('auth', mechanism, login, password)
    ok = login == 'alice' and password == opts.get('auth')
    return AuthResult(success=ok, handled=False, message=None if ok else opts.get('auth_reply'))

context = None
if 'tls' in opts:
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(opts['tls'][0], opts['tls'][1])

def factory():
    return Server(Handler(), hostname=opts.get('hostname', 'aio.example'), tls_context=context,
                  authenticator=authenticator if 'auth' in opts else None, auth_require_tls=False)

loop = asyncio.new_event_loop()
asyncio.set_event_loop(loop)
implicit = None
if 'smtps' in opts:
    implicit = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    implicit.load_cert_chain(opts['smtps'][0], opts['smtps'][1])
server = loop.run_until_complete(loop.create_server(factory, '127.0.0.1', 0, ssl=implicit))
print('PORT %d' % server.sockets[0].getsockname()[1], flush=True)
loop.run_forever()
)PY";

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path.c_str(), std::ios::binary);
    file << text;
    // The stream state is checked after the write, so a file that could not be opened or written
    // throws.
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

void makeDirectory(const std::string& path, const char* owner, const char* group, mode_t mode)
{
    // An existing directory is accepted; its owner and mode are set again below.
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot make " + path);
    const passwd* user = owner != nullptr ? ::getpwnam(owner) : nullptr;
    const ::group* grp = group != nullptr ? ::getgrnam(group) : nullptr;
    // A missing name, user or group, gives id 0; the mode is set once more after chown because the
    // mode given to mkdir is narrowed by the umask.
    if (::chown(path.c_str(), user != nullptr ? user->pw_uid : 0, grp != nullptr ? grp->gr_gid : 0) != 0)
        throw std::runtime_error("cannot hand over " + path);
    ::chmod(path.c_str(), mode);
}

} // namespace

bool haveProgram(const std::string& path)
{
    return ::access(path.c_str(), X_OK) == 0;
}

bool haveAiosmtpd()
{
    // Python must exist and import aiosmtpd; the shell command, its output discarded, exits with 0
    // only when that import succeeds.
    if (!haveProgram(PYTHON))
        return false;
    const std::string command = std::string(PYTHON) + " -c 'import aiosmtpd' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool havePostfix()
{
    // Super-user rights are needed because the spool directories are handed to the postfix user
    // and the postdrop group.
    return ::geteuid() == 0 && haveProgram(MASTER) && haveProgram(SMTPD) && haveProgram(POSTCAT) &&
           ::getpwnam("postfix") != nullptr && ::getgrnam("postdrop") != nullptr;
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    // Reads the whole file; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string base64Decode(const std::string& text)
{
    codec::Base64Decoder decoder;
    return codec::convert(decoder, text, text.size());
}

std::string queueId(const std::string& reply)
{
    const std::string marker = "queued as ";
    const std::string::size_type at = reply.find(marker);
    if (at == std::string::npos)
        return std::string();
    std::string id = reply.substr(at + marker.size());
    // The id ends at the first character outside the listed digits and letters; for "250 2.0.0 Ok:
    // queued as 3F2A1\r\n" that is the carriage return, giving "3F2A1".
    const std::string::size_type end = id.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZbcdfghjklmnpqrstvwxyz");
    return end == std::string::npos ? id : id.substr(0, end);
}

// Child

Child::Child(const std::vector<std::string>& argv, const std::string& output) : m_pid(-1)
{
    std::vector<std::string> args;
    // Bounded even when the test dies without its destructors.
    args.push_back(TIMEOUT);
    args.push_back(PEER_LIFETIME);
    args.insert(args.end(), argv.begin(), argv.end());
    // posix_spawn takes char pointers; they point into args, which outlives the spawn, and the
    // list ends with a null pointer.
    std::vector<char*> pointers;
    for (std::string& arg : args)
        pointers.push_back(&arg[0]);
    pointers.push_back(nullptr);

    // Descriptor 0 is opened on /dev/null, 1 on the output file in append mode, and 2 becomes a
    // copy of 1, so both output streams land in the file.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid;
    // The timeout program is run by its path, without a PATH search; when the spawn fails m_pid
    // stays -1 and the child counts as not running.
    const int rv = ::posix_spawn(&pid, TIMEOUT, &actions, nullptr, pointers.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (rv == 0)
        m_pid = pid;
}

Child::~Child()
{
    stop();
}

bool Child::running()
{
    if (m_pid <= 0)
        return false;
    int status;
    // With WNOHANG the pid comes back only once the child has ended, which also reaps it; m_pid is
    // cleared so it is not waited for twice.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

void Child::stop()
{
    if (m_pid <= 0)
        return;
    // timeout passes the signal on to the peer.
    ::kill(m_pid, SIGTERM);
    // Up to 200 checks 25 ms apart, about five seconds, before SIGKILL and a blocking wait.
    for (int i = 0; i < 200; ++i) {
        int status;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        pause(0.025);
    }
    ::kill(m_pid, SIGKILL);
    int status;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

namespace {

unsigned short freePort()
{
    return net::DefaultListenerFactory::instance()
        .listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0), 1)
        ->localAddress()
        .port();
}

} // namespace

bool waitForPort(const net::SocketAddress& address, Child& child, double seconds)
{
    // Each round first checks the child, so a peer that exited ends the wait at once, then tries
    // one connection with a one-second timeout and drops the socket; a failed try waits 20 ms.
    const base::Timestamp deadline = base::Timestamp::now() + base::Timeout(seconds);
    while (base::Timestamp::now() < deadline) {
        if (!child.running())
            return false;
        try {
            net::DefaultSocketFactory::instance().open(address, net::SocketAddress::ANY, base::Timeout(1.0));
            return true;
        } catch (const io::IoException&) {
            pause(0.02);
        }
    }
    return false;
}

// Sink

Sink::Sink(const std::vector<std::string>& options, bool dump) : m_dir("smtpc-sink")
{
    // Each attempt uses a fresh port and child; a child whose port never answers is destroyed,
    // which stops it, and m_child stays empty so running() is false.
    for (int attempt = 0; attempt < 5 && m_child.empty(); ++attempt) {
        m_address = net::SocketAddress(net::IpAddress::LOCALHOST, freePort());
        std::vector<std::string> argv = {SINK};
        argv.insert(argv.end(), options.begin(), options.end());
        if (dump) {
            // The sink writes as "nobody".
            ::chmod(m_dir.path().c_str(), 0777);
            // The dump files get the prefix "mail." in the temporary directory, which is how
            // dumps() finds them.
            argv.push_back("-d");
            argv.push_back(m_dir.path() + "/mail.");
        }
        // The sink refuses to keep super-user rights.
        if (::geteuid() == 0) {
            argv.push_back("-u");
            argv.push_back("nobody");
        }
        argv.push_back(m_address.toString());
        argv.push_back("100");
        base::UniquePtr<Child> child = base::make_unique<Child>(argv, m_dir.path() + "/output");
        if (waitForPort(m_address, *child))
            m_child = std::move(child);
    }
}

Sink::~Sink() = default;

std::vector<std::string> Sink::dumps(std::size_t count, double seconds) const
{
    const base::Timestamp deadline = base::Timestamp::now() + base::Timeout(seconds);
    std::vector<std::string> names;
    // Lists the directory every 20 ms until at least count "mail." files exist or the deadline
    // passes; on time-out it returns what is there, possibly fewer, sorted by name.
    for (;;) {
        names.clear();
        if (DIR* dir = ::opendir(m_dir.path().c_str())) {
            while (const dirent* entry = ::readdir(dir))
                if (std::string(entry->d_name).compare(0, 5, "mail.") == 0)
                    names.push_back(entry->d_name);
            ::closedir(dir);
        }
        if (names.size() >= count || base::Timestamp::now() >= deadline)
            break;
        pause(0.02);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> contents;
    for (const std::string& name : names)
        contents.push_back(readFile(m_dir.path() + "/" + name));
    return contents;
}

// AioServer

AioServer::AioServer(const std::string& options) : m_dir("smtpc-aio")
{
    // The script goes into the server's own directory and gets the options literal and that
    // directory as arguments, so records.txt lands there too.
    const std::string script = m_dir.path() + "/server.py";
    const std::string output = m_dir.path() + "/output";
    writeFile(script, AIO_SCRIPT);
    base::UniquePtr<Child> child = base::make_unique<Child>(
        std::vector<std::string>{PYTHON, script, options, m_dir.path()}, output);
    const base::Timestamp deadline = base::Timestamp::now() + base::Timeout(WAIT);
    while (base::Timestamp::now() < deadline && child->running()) {
        const std::string text = readFile(output);
        const std::string::size_type at = text.find("PORT ");
        const std::string::size_type end = at == std::string::npos ? at : text.find('\n', at);
        if (end != std::string::npos) {
            m_address = net::SocketAddress(net::IpAddress::LOCALHOST,
                                           static_cast<unsigned short>(std::stoi(text.substr(at + 5))));
            m_child = std::move(child);
            return;
        }
        pause(0.02);
    }
}

AioServer::~AioServer() = default;

void AioServer::stop()
{
    // The child stays held after stopping; its destructor then finds it already reaped.
    if (!m_child.empty())
        m_child->stop();
}

std::vector<Record> AioServer::records() const
{
    std::vector<Record> result;
    // Rereads the whole file on every call, so records written since the last call are included.
    std::istringstream lines(readFile(m_dir.path() + "/records.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        Record record;
        std::string::size_type start = 0;
        // Splits at every tab, keeping empty fields: "mail\ta@x\t\tb" gives kind "mail" and fields
        // "a@x", "" and "b".
        for (;;) {
            const std::string::size_type tab = line.find('\t', start);
            const std::string field = line.substr(start, tab == std::string::npos ? tab : tab - start);
            if (record.kind.empty() && start == 0)
                record.kind = field;
            else
                record.fields.push_back(field);
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        result.push_back(record);
    }
    return result;
}

std::vector<Record> AioServer::records(const std::string& kind) const
{
    std::vector<Record> result;
    for (const Record& record : records())
        if (record.kind == kind)
            result.push_back(record);
    return result;
}

std::vector<std::string> AioServer::commands() const
{
    std::vector<std::string> result;
    // A cmd record without fields gives an empty command, keeping the positions of the others.
    for (const Record& record : records("cmd"))
        result.push_back(record.fields.empty() ? std::string() : record.fields.front());
    return result;
}

std::vector<std::string> AioServer::messages() const
{
    std::vector<std::string> result;
    // A mail record holds sender, recipients, MAIL options, RCPT options and base64 content, so
    // the body is field 4; a record of another length gives an empty body.
    for (const Record& record : records("mail"))
        result.push_back(record.fields.size() == 5 ? base64Decode(record.fields[4]) : std::string());
    return result;
}

// Postfix

Postfix::Postfix(const std::vector<std::string>& settings) : m_dir("smtpc-postfix")
{
    const std::string& d = m_dir.path();
    ::chmod(d.c_str(), 0755);
    makeDirectory(d + "/etc", nullptr, nullptr, 0755);
    makeDirectory(d + "/data", "postfix", nullptr, 0700);
    makeDirectory(d + "/spool", nullptr, nullptr, 0755);
    makeDirectory(d + "/spool/pid", nullptr, nullptr, 0755);
    makeDirectory(d + "/spool/private", "postfix", nullptr, 0700);
    makeDirectory(d + "/spool/public", "postfix", "postdrop", 0710);
    makeDirectory(d + "/spool/maildrop", "postfix", "postdrop", 0730);
    for (const char* queue : {"incoming", "active", "deferred", "hold", "corrupt", "bounce", "defer", "trace",
                              "flush", "saved"})
        makeDirectory(d + "/spool/" + queue, "postfix", nullptr, 0700);

    for (int attempt = 0; attempt < 5 && m_child.empty(); ++attempt) {
        m_address = net::SocketAddress(net::IpAddress::LOCALHOST, freePort());
        std::string main = "compatibility_level = 3.6\n"
                           "queue_directory = " + d + "/spool\n"
                           "data_directory = " + d + "/data\n"
                           "maillog_file = " + d + "/maillog\n"
                           "maillog_file_prefixes = " + d + "\n"
                           "mail_owner = postfix\n"
                           "setgid_group = postdrop\n"
                           "inet_interfaces = 127.0.0.1\n"
                           "inet_protocols = ipv4\n"
                           "myhostname = postfix.test.example\n"
                           "mydomain = test.example\n"
                           "myorigin = test.example\n"
                           "mydestination =\n"
                           "alias_maps =\n"
                           "alias_database =\n"
                           "local_recipient_maps =\n"
                           "biff = no\n"
                           "smtpd_banner = $myhostname ESMTP\n";
        // Extra settings follow the fixed lines; in main.cf a later line for a parameter replaces
        // an earlier one.
        for (const std::string& setting : settings)
            main += setting + "\n";
        writeFile(d + "/etc/main.cf", main);
        // Besides smtpd on the chosen address only cleanup, trivial-rewrite and postlogd run;
        // postlogd serves the maillog_file set above.
        writeFile(d + "/etc/master.cf", m_address.toString() + " inet n - n - - smtpd\n"
                                        "cleanup unix n - n - 0 cleanup\n"
                                        "rewrite unix - - n - - trivial-rewrite\n"
                                        "postlog unix-dgram n - n - 1 postlogd\n");
        ::unlink((d + "/spool/pid/master.pid").c_str());
        // master gets this configuration directory and -d to stay in the foreground, so the child
        // under timeout is master itself; a pid file left by an earlier attempt was removed just
        // before.
        base::UniquePtr<Child> child =
            base::make_unique<Child>(std::vector<std::string>{MASTER, "-c", d + "/etc", "-d"}, d + "/output");
        if (waitForPort(m_address, *child))
            m_child = std::move(child);
    }
}

Postfix::~Postfix() = default;

std::string Postfix::postcat(const std::string& id) const
{
    const std::string output = m_dir.path() + "/postcat." + id;
    // postcat reads the queue through this configuration; its output, in a file named after the
    // id, is read once postcat ends or WAIT passes, and the Child destructor ends one still
    // running.
    Child child(std::vector<std::string>{POSTCAT, "-c", m_dir.path() + "/etc", "-q", id}, output);
    const base::Timestamp deadline = base::Timestamp::now() + base::Timeout(WAIT);
    while (child.running() && base::Timestamp::now() < deadline)
        pause(0.02);
    return readFile(output);
}

std::string Postfix::maillog() const
{
    return readFile(m_dir.path() + "/maillog");
}

bool makeCertificate(const std::string& directory, std::string& certificate, std::string& key)
{
    certificate = directory + "/cert.pem";
    key = directory + "/key.pem";
    // A self-signed RSA key and certificate valid for two days, the key without a passphrase; the
    // command runs only when the openssl path exists.
    const std::string command = "/usr/bin/openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "
                                "/CN=mx.test.example -keyout " +
                                key + " -out " + certificate + " >/dev/null 2>&1";
    return haveProgram("/usr/bin/openssl") && std::system(command.c_str()) == 0;
}

} // namespace clienttest
} // namespace smtp
} // namespace tamrix
