/*
 * Creates the connection's record under the client's connection id and registers seven listeners
 * with the client's dispatcher, one for each event type. Every listener holds the same shared
 * record.
 */
#include "smtpout/EventSubscriber.h"

#include "libsmtp/SmtpClient.h"
#include "mgmt/MgmtModule.h"
#include "smtpout/CommandListener.h"
#include "smtpout/ConnectListener.h"
#include "smtpout/ErrorListener.h"
#include "smtpout/HeloListener.h"
#include "smtpout/MessageListener.h"
#include "smtpout/RcpttoListener.h"
#include "smtpout/StateListener.h"

namespace tamrix {
namespace sorvane {
namespace smtpout {

void EventSubscriber::execute(smtp::SmtpClient& client)
{
    // The local pointer goes out of scope when execute returns, so from then on the listeners'
    // copies keep the record alive.
    const base::SharedPtr<mgmt::SmtpConnectionRecord> record = m_mgmt.createConnectionOut(client.connectionId());
    smtp::EventDispatcher& dispatcher = client.dispatcher();
    dispatcher.add<smtp::StateEvent>(base::make_shared<StateListener>(client, record));
    dispatcher.add<smtp::CommandEvent>(base::make_shared<CommandListener>(client, record));
    dispatcher.add<smtp::ErrorEvent>(base::make_shared<ErrorListener>(client, record));
    dispatcher.add<smtp::ConnectEvent>(base::make_shared<ConnectListener>(client, record));
    dispatcher.add<smtp::HeloEvent>(base::make_shared<HeloListener>(client, record));
    dispatcher.add<smtp::RcpttoEvent>(base::make_shared<RcpttoListener>(client, record));
    dispatcher.add<smtp::MessageEvent>(base::make_shared<MessageListener>(client, record));
}

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
