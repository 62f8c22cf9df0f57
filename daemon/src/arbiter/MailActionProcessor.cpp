/*
 * Collects the policy's mail actions for each recipient of one mail and turns them into jobs.
 * setMail starts a mail, process is called once per recipient, finish builds the jobs, and empty
 * and pop hand them out in order. process sorts a list into modifiers, CopyMails, CopyTos,
 * SetServer and one final action, then moves the leading modifiers into m_modifiers, where
 * recipients with equal lists share one entry. finish makes one modified copy of the mail per
 * distinct list, files each recipient's remaining actions in a JobDescriptorMap and asks the
 * factory for one job per descriptor.
 */
#include "arbiter/MailActionProcessor.h"

#include "arbiter/JobDescriptorMap.h"
#include "libdebug/Assert.h"
#include "libmime/Email.h"
#include "libmime/Header.h"
#include "libsmtp/SmtpEnvelope.h"
#include "sdk/SdkProxy.h"

#include <algorithm>
#include <iterator>

namespace tamrix {
namespace sorvane {
namespace arbiter {

namespace {

// Any tag greater than this one is rejected as invalid by the checks below.
const int HIGHEST_MAIL_ACTION_TAG = policy::MAILACTION_COPY_MAIL;

// In sort, a delete, reject or freeze replaces the whole list.
class IsExclusiveMailAction {
public:
    bool operator()(const policy::MailAction& action) const
    {
        const int tag = action.type();
        return tag == policy::MAILACTION_DELETE || tag == policy::MAILACTION_REJECT ||
               tag == policy::MAILACTION_FREEZE;
    }
};

class IsFinalMailAction {
public:
    bool operator()(const policy::MailAction& action) const
    {
        const int tag = action.type();
        return tag == policy::MAILACTION_DELIVER || tag == policy::MAILACTION_FORWARD ||
               IsExclusiveMailAction()(action);
    }
};

// Modifiers are the actions that change the mail itself; they are applied in finishPreprocessing.
bool isModifierAction(const policy::MailAction& action)
{
    const int tag = action.type();
    if (tag > HIGHEST_MAIL_ACTION_TAG)
        TAMRIX_FAIL("invalid mail action type");
    return tag == policy::MAILACTION_ADD_HEADER || tag == policy::MAILACTION_REMOVE_HEADER ||
           tag == policy::MAILACTION_REWRITE_SUBJECT;
}

// A value for a header field or the subject: folded lines joined, and any
// line break or NUL left over made a blank, so that it stays one field.
std::string singleLineValue(const std::string& value)
{
    std::string line;
    line.reserve(value.size());
    for (std::string::size_type i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // CRLF followed by a blank is a fold: both line-break characters are skipped and the blank
        // is kept, so "a\r\n b" becomes "a b".
        if (c == '\r' && i + 2 < value.size() && value[i + 1] == '\n' &&
            (value[i + 2] == ' ' || value[i + 2] == '\t')) {
            ++i;
            continue;
        }
        // A bare LF fold is joined the same way: "a\n\tb" becomes "a\tb".
        if (c == '\n' && i + 1 < value.size() && (value[i + 1] == ' ' || value[i + 1] == '\t'))
            continue;
        // Other breaks become blanks one for one: "a\r\nb" becomes "a  b", with two blanks.
        line += (c == '\r' || c == '\n' || c == '\0') ? ' ' : c;
    }
    return line;
}

} // namespace

// Lists compare element by element with lessMailAction, so equal modifier lists meet under one
// m_modifiers key.
bool MailActionProcessor::ModifierListOrder::operator()(const MailActions& a, const MailActions& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](const policy::MailAction& x, const policy::MailAction& y) {
                                            return policy::impl::lessMailAction(x, y);
                                        });
}

MailActionProcessor::MailActionProcessor(sdk::SdkProxy& sdk, smtpout::SmtpOutProxy& smtpOut,
                                         fridge::FridgeProxy& fridge, const base::Timeout& freezetime,
                                         const base::BitFlags<RelayOption, 32>& relayOptions)
    : m_sdk(sdk),
      m_jobFactory(sdk, smtpOut, fridge, freezetime, relayOptions),
      m_messageId(nullptr),
      m_envelope(nullptr),
      m_thawed(false)
{}

void MailActionProcessor::setMail(const std::string& messageId, const smtp::SmtpEnvelope& envelope,
                                  base::SharedPtr<mime::Email> mail)
{
    TAMRIX_ASSERT(!mail.empty());
    // Only pointers are kept, so the message id and envelope must outlive finish and the
    // placeholder expansion.
    m_messageId = &messageId;
    m_envelope = &envelope;
    m_mail = mail;
    // A non-empty id marks a mail handed back from the freezing store; its freeze jobs only mark
    // recipients preliminary.
    m_thawed = !messageId.empty();
    m_actions.clear();
    m_modifiers.clear();
    m_jobs.clear();
}

std::string MailActionProcessor::placeholderValue(char letter, const net::EmailAddress& recipient,
                                                  const base::MailType& type, bool& known) const
{
    // known is set false only for unrecognised letters, which expand then leaves in the text.
    known = true;
    switch (letter) {
    // "%%" yields a single percent sign.
    case '%':
        return "%";
    case 'T':
        return m_sdk.mailType(recipient).toString(base::STYLE_LOWERCASE);
    case 'c':
        TAMRIX_ASSERT(m_envelope != 0);
        return m_envelope->peer.ip().toString();
    case 'd':
        return recipient.domain();
    case 'f':
        TAMRIX_ASSERT(m_envelope != 0);
        return m_envelope->mailfrom.toString();
    case 's':
        TAMRIX_ASSERT(!m_mail.empty());
        return m_mail->subject();
    case 't':
        return type.toString(base::STYLE_LOWERCASE);
    case 'u':
        return recipient.localpart();
    case 'v':
        return m_sdk.virusName();
    case 'x':
        return m_sdk.sorvaneId(recipient);
    case 'z':
        TAMRIX_ASSERT(!m_mail.empty());
        return std::to_string(m_mail->parsedBodySize());
    default:
        known = false;
        return std::string();
    }
}

std::string MailActionProcessor::expand(const std::string& text, const net::EmailAddress& recipient,
                                        const base::MailType& type) const
{
    std::string result = text;
    std::string::size_type position = 0;
    for (;;) {
        // A '%' as the last character is kept as it is, since no letter follows it.
        position = result.find('%', position);
        if (position == std::string::npos || position + 1 >= result.size())
            return result;
        bool known = false;
        const std::string value =
            singleLineValue(placeholderValue(result[position + 1], recipient, type, known));
        // An unknown pair such as %q is kept, and the search resumes at the letter after the '%'.
        if (!known) {
            ++position;
            continue;
        }
        result.replace(position, 2, value);
        position += value.size();
    }
}

policy::MailAction MailActionProcessor::expand(const policy::MailAction& action,
                                               const net::EmailAddress& recipient,
                                               const base::MailType& type) const
{
    switch (action.type()) {
    // Addresses are expanded as text and parsed again. For a header only the value is expanded,
    // not its name, and other actions come back unchanged.
    case policy::MAILACTION_FORWARD:
        return policy::Forward(
            net::EmailAddress(expand(action.get<policy::Forward>().address.toString(), recipient, type)));
    case policy::MAILACTION_COPY_TO:
        return policy::CopyTo(
            net::EmailAddress(expand(action.get<policy::CopyTo>().address.toString(), recipient, type)));
    case policy::MAILACTION_ADD_HEADER: {
        const policy::AddHeader& header = action.get<policy::AddHeader>();
        return policy::AddHeader(header.name, expand(header.value, recipient, type));
    }
    case policy::MAILACTION_REWRITE_SUBJECT:
        return policy::RewriteSubject(expand(action.get<policy::RewriteSubject>().subject, recipient, type));
    default:
        if (action.type() > HIGHEST_MAIL_ACTION_TAG)
            TAMRIX_FAIL("invalid mail action type");
        return action;
    }
}

MailActionProcessor::MailActions MailActionProcessor::expand(const MailActions& actions,
                                                             const net::EmailAddress& recipient,
                                                             const base::MailType& type) const
{
    MailActions expanded;
    for (const policy::MailAction& action : actions)
        expanded.push_back(expand(action, recipient, type));
    return expanded;
}

void MailActionProcessor::process(const net::EmailAddress& recipient, const MailActions& actions)
{
    TAMRIX_ASSERT(!m_mail.empty());
    TAMRIX_ASSERT(m_envelope != 0);
    // The entry is created or overwritten, and sorting and splitting then work on the stored list
    // in place.
    MailActions& stored = m_actions[recipient];
    stored = actions;
    sort(stored);
    preprocess(recipient, stored);
}

void MailActionProcessor::sort(MailActions& actions) const
{
    // The first exclusive action becomes the only action, dropping copies, modifiers and
    // everything else: [AddHeader, CopyTo, Reject, Deliver] becomes [Reject].
    const auto exclusive = std::find_if(actions.begin(), actions.end(), IsExclusiveMailAction());
    if (exclusive != actions.end()) {
        MailActions alone;
        alone.splice(alone.end(), actions, exclusive);
        actions.swap(alone);
        return;
    }
    // The result: the other non-finalAction actions in list order, the CopyMail
    // actions, the CopyTo actions, the last SetServer, the first finalAction one.
    MailActions others;
    MailActions copyMails;
    MailActions copyTos;
    MailActions setServer;
    MailActions finalAction;
    // Each action is moved to its bucket: [SetServer a, AddHeader, Forward x, SetServer b,
    // Deliver] becomes [AddHeader, SetServer b, Forward x].
    while (!actions.empty()) {
        const auto first = actions.begin();
        const int tag = first->type();
        if (IsFinalMailAction()(*first)) {
            if (finalAction.empty())
                finalAction.splice(finalAction.end(), actions, first);
            else
                actions.erase(first);
        } else if (tag == policy::MAILACTION_SET_SERVER) {
            setServer.clear();
            setServer.splice(setServer.end(), actions, first);
        } else if (tag == policy::MAILACTION_COPY_TO) {
            copyTos.splice(copyTos.end(), actions, first);
        } else if (tag == policy::MAILACTION_COPY_MAIL) {
            copyMails.splice(copyMails.end(), actions, first);
        } else {
            others.splice(others.end(), actions, first);
        }
    }
    // A list without a final action is delivered to the recipient itself.
    if (finalAction.empty())
        finalAction.push_back(policy::Deliver());
    actions.splice(actions.end(), others);
    actions.splice(actions.end(), copyMails);
    actions.splice(actions.end(), copyTos);
    actions.splice(actions.end(), setServer);
    actions.splice(actions.end(), finalAction);
}

void MailActionProcessor::preprocess(const net::EmailAddress& recipient, MailActions& actions)
{
    // The run of modifiers at the front is split off and may be empty. The recipient is filed
    // under it even when it is empty, so unmodified recipients also get a mail in
    // finishPreprocessing.
    auto end = actions.begin();
    while (end != actions.end() && isModifierAction(*end))
        ++end;
    MailActions modifiers;
    modifiers.splice(modifiers.end(), actions, actions.begin(), end);
    m_modifiers[modifiers].insert(recipient);
}

policy::MailAction MailActionProcessor::getFinalMailAction(const net::EmailAddress& recipient) const
{
    const auto it = m_actions.find(recipient);
    TAMRIX_ASSERT(it != m_actions.end());
    TAMRIX_ASSERT(!it->second.empty());
    // After sort the final action is always the last element.
    return it->second.back();
}

void MailActionProcessor::finishPreprocessing(RecipientMails& mails) const
{
    for (const auto& entry : m_modifiers) {
        base::SharedPtr<mime::Email> mail = m_mail;
        // Recipients without modifiers share the original mail object. Each distinct list gets one
        // copy, shared by its recipients, which lets equal descriptors group them by pointer.
        if (!entry.first.empty()) {
            mail = base::make_shared<mime::Email>(*m_mail);
            mime::Header& header = mail->header();
            for (const policy::MailAction& modifier : entry.first) {
                switch (modifier.type()) {
                case policy::MAILACTION_ADD_HEADER:
                    header.append(modifier.get<policy::AddHeader>().name,
                                  modifier.get<policy::AddHeader>().value);
                    break;
                case policy::MAILACTION_REMOVE_HEADER:
                    header.remove(modifier.get<policy::RemoveHeader>().name);
                    break;
                case policy::MAILACTION_REWRITE_SUBJECT:
                    header.replace("Subject", modifier.get<policy::RewriteSubject>().subject);
                    break;
                default:
                    if (modifier.type() > HIGHEST_MAIL_ACTION_TAG)
                        TAMRIX_FAIL("invalid mail action type");
                    // Only modifier tags reach here, since preprocess split off nothing else.
                    TAMRIX_FAIL("unexpected mail action type");
                }
            }
        }
        for (const net::EmailAddress& recipient : entry.second)
            mails[recipient] = mail;
    }
}

void MailActionProcessor::finish()
{
    TAMRIX_ASSERT(!m_mail.empty());
    TAMRIX_ASSERT(m_messageId != 0);
    TAMRIX_ASSERT(m_envelope != 0);
    RecipientMails mails;
    finishPreprocessing(mails);
    // Both maps are emptied, so a second finish without new process calls adds no jobs.
    m_modifiers.clear();
    JobDescriptorMap descriptors;
    for (auto& entry : m_actions) {
        const auto found = mails.find(entry.first);
        descriptors.insert(entry.first, found != mails.end() ? found->second : base::SharedPtr<mime::Email>(),
                           entry.second);
    }
    m_actions.clear();
    // Jobs follow the descriptor order, kind first: deliveries, then deletes, rejects, freezes and
    // composites.
    for (const auto& entry : descriptors)
        m_jobs.push_back(m_jobFactory.create(entry.first, entry.second, *m_messageId, *m_envelope, m_thawed));
}

bool MailActionProcessor::empty() const
{
    return m_jobs.empty();
}

void MailActionProcessor::pop(base::SharedPtr<Job>& job)
{
    // pop hands out the jobs first in, first out, and needs a non-empty queue.
    TAMRIX_ASSERT(!m_jobs.empty());
    job = m_jobs.front();
    m_jobs.pop_front();
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
