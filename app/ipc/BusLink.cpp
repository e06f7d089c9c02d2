/*
 * Links this program to others over the D-Bus session bus. CWindowAdaptor exports three slots on
 * kWindowPath that forward to DeliverMessage and DeliverCopyData. These pass named messages
 * through the accepted-names set to the message handler, and data to the copy-data handler.
 * Outgoing calls address the bus name WindowServiceName derives from a title: SendTo and
 * CopyDataTo block up to a timeout, while the Post variants do not wait. Broadcast signals arrive
 * after ListenForBroadcasts through OnBroadcast into the same filter. PublishWindow registers the
 * object, then the name, and rolls back on failure; UnpublishWindow, also run by the destructor,
 * undoes both.
 */
#include "app/ipc/BusLink.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include "platform/Debug.h"

namespace app::ipc {

// The object served on kWindowPath: its slots are the interface's methods.
class CWindowAdaptor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.brommelivantos.Window1")
  public:
    // A child of the link, so it is deleted with it.
    explicit CWindowAdaptor(CBusLink* link) : QObject(link), link_(link) {}

  public slots:
    // Q_NOREPLY: the caller gets no answer and the handler's result is dropped.
    Q_NOREPLY void PostMessage(const QString& name, qlonglong wParam, qlonglong lParam) {
        link_->DeliverMessage(name, wParam, lParam);
    }
    qlonglong SendMessage(const QString& name, qlonglong wParam, qlonglong lParam) {
        return link_->DeliverMessage(name, wParam, lParam);
    }
    qlonglong CopyData(qlonglong wParam, qlonglong dataType, const QByteArray& data) {
        return link_->DeliverCopyData(wParam, dataType, data);
    }

  private:
    CBusLink* link_;
};

// Examples: "My Win.1" becomes "My_Win_1", "3D" becomes "_3D" because an element cannot start with
// a digit, and an empty title becomes "_".
QString WindowServiceName(const QString& title) {
    QString element;
    for (QChar c : title) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        element.append(ok ? c : QChar('_'));
    }
    if (element.isEmpty() || element.front().isDigit()) element.prepend('_');
    return QString::fromLatin1(kWindowServicePrefix) + element;
}

CBusLink::CBusLink(QDBusConnection connection, QObject* parent)
    : QObject(parent), bus_(std::move(connection)) {}

CBusLink::~CBusLink() {
    UnpublishWindow();
}

bool CBusLink::IsConnected() const {
    return bus_.isConnected();
}

void CBusLink::SetAcceptedNames(std::set<std::string> names) {
    accepted_ = std::move(names);
}

bool CBusLink::ListenForBroadcasts() {
    // Repeated calls return true; an empty service matches any sender, this program included.
    if (listening_) return true;
    if (!bus_.isConnected()) return false;
    listening_ = bus_.connect(QString(), kBroadcastPath, kBroadcastInterface, "Message", this,
                              SLOT(OnBroadcast(QString, qlonglong, qlonglong)));
    return listening_;
}

bool CBusLink::PublishWindow(const QString& title) {
    if (!bus_.isConnected()) return false;
    // The previous name is released first, so a link owns at most one window name.
    UnpublishWindow();
    // Created once and reused by later publishes.
    if (!adaptorHost_) adaptorHost_ = new CWindowAdaptor(this);
    if (!bus_.registerObject(kWindowPath, adaptorHost_, QDBusConnection::ExportAllSlots))
        return false;
    const QString service = WindowServiceName(title);
    // When the name is already owned, the object is unregistered again and published_ stays empty.
    if (!bus_.registerService(service)) {
        bus_.unregisterObject(kWindowPath);
        return false;
    }
    published_ = service;
    return true;
}

void CBusLink::UnpublishWindow() {
    if (published_.isEmpty()) return;
    bus_.unregisterService(published_);
    bus_.unregisterObject(kWindowPath);
    published_.clear();
}

bool CBusLink::Broadcast(const std::string& name, int64_t wParam, int64_t lParam) {
    if (!bus_.isConnected()) return false;
    QDBusMessage signal =
        QDBusMessage::createSignal(kBroadcastPath, kBroadcastInterface, "Message");
    // The arguments follow the adaptor's order: name, wParam, lParam.
    signal << QString::fromStdString(name) << qlonglong(wParam) << qlonglong(lParam);
    return bus_.send(signal);
}

bool CBusLink::WindowExists(const QString& title) const {
    if (!bus_.isConnected() || !bus_.interface()) return false;
    // A reply that is not valid, such as a bus error, counts as absent.
    const QDBusReply<bool> reply = bus_.interface()->isServiceRegistered(WindowServiceName(title));
    return reply.isValid() && reply.value();
}

uint32_t CBusLink::WindowOwnerPid(const QString& title) const {
    if (!bus_.isConnected() || !bus_.interface()) return 0;
    const QDBusReply<uint> reply = bus_.interface()->servicePid(WindowServiceName(title));
    // Zero when the name has no owner or the call fails.
    return reply.isValid() ? reply.value() : 0;
}

std::optional<int64_t> CBusLink::SendTo(const QString& title, const std::string& name,
                                        int64_t wParam, int64_t lParam, int timeoutMs) {
    if (!bus_.isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(WindowServiceName(title), kWindowPath,
                                                       kWindowInterface, "SendMessage");
    call << QString::fromStdString(name) << qlonglong(wParam) << qlonglong(lParam);
    // Blocks the calling thread up to timeoutMs; an error reply or a time-out gives nothing.
    const QDBusReply<qlonglong> reply = bus_.call(call, QDBus::Block, timeoutMs);
    if (!reply.isValid()) return std::nullopt;
    return reply.value();
}

bool CBusLink::PostTo(const QString& title, const std::string& name, int64_t wParam,
                      int64_t lParam) {
    if (!bus_.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(WindowServiceName(title), kWindowPath,
                                                       kWindowInterface, "PostMessage");
    call << QString::fromStdString(name) << qlonglong(wParam) << qlonglong(lParam);
    // send reports only that the call was queued; no program is started to take the name.
    call.setDelayedReply(false);
    call.setAutoStartService(false);
    return bus_.send(call);
}

std::optional<int64_t> CBusLink::CopyDataTo(const QString& title, int64_t wParam, int64_t dataType,
                                            const QByteArray& data, int timeoutMs) {
    if (!bus_.isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(WindowServiceName(title), kWindowPath,
                                                       kWindowInterface, "CopyData");
    call << qlonglong(wParam) << qlonglong(dataType) << data;
    const QDBusReply<qlonglong> reply = bus_.call(call, QDBus::Block, timeoutMs);
    if (!reply.isValid()) return std::nullopt;
    return reply.value();
}

bool CBusLink::PostCopyDataTo(const QString& title, int64_t wParam, int64_t dataType,
                              const QByteArray& data) {
    if (!bus_.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(WindowServiceName(title), kWindowPath,
                                                       kWindowInterface, "CopyData");
    call << qlonglong(wParam) << qlonglong(dataType) << data;
    // The answer CopyData returns is not waited for.
    call.setAutoStartService(false);
    return bus_.send(call);
}

int64_t CBusLink::DeliverMessage(const QString& name, qlonglong wParam, qlonglong lParam) {
    const std::string key = name.toStdString();
    // Names outside accepted_ are logged and answered with 0, broadcasts included.
    if (!accepted_.count(key)) {
        platform::DebugOutF("bus: message %s from another program refused", key.c_str());
        return 0;
    }
    // Zero when no handler is set.
    return onMessage_ ? onMessage_(key, wParam, lParam) : 0;
}

int64_t CBusLink::DeliverCopyData(qlonglong wParam, qlonglong dataType, const QByteArray& data) {
    return onCopyData_ ? onCopyData_(wParam, dataType, data) : 0;
}

// Broadcasts from any sender, this program included, pass the same name filter.
void CBusLink::OnBroadcast(const QString& name, qlonglong wParam, qlonglong lParam) {
    DeliverMessage(name, wParam, lParam);
}

}  // namespace app::ipc

#include "BusLink.moc"
