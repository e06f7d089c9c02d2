#pragma once
// A private system bus with a mock logind on it (python3-dbusmock's logind
// template), for the tests of sleep and resume: a dbus-daemon of its own on a
// socket in a temporary folder, DBUS_SYSTEM_BUS_ADDRESS pointed at it (so
// build it before anything in the test process opens the system bus), and
// the mock service. The test speaks to the mock over a connection of its
// own: it makes logind announce sleep and resume and lists the inhibitors
// logind holds. Both processes end with the object, or with the test.
#include <stdlib.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/ChildProcess.h"

namespace apptest {

struct Inhibitor {
    std::string what, who, why, mode;
    bool operator==(const Inhibitor&) const = default;
};

class CMockLogind {
  public:
    static constexpr const char* kService = "org.freedesktop.login1";
    static constexpr const char* kPath = "/org/freedesktop/login1";
    static constexpr const char* kManager = "org.freedesktop.login1.Manager";

    CMockLogind() {
        if (!folder_.isValid()) return;
        const std::string dir = folder_.path().toStdString();
        const std::string socket = dir + "/system_bus_socket";
        // A session-like bus: anyone may own names and talk to anyone.
        std::ofstream(dir + "/bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n  <type>session</type>\n  <listen>unix:path="
            << socket
            << "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n"
               "</busconfig>\n";
        daemon_ = testproc::Spawn(
            {"dbus-daemon", "--config-file=" + dir + "/bus.conf", "--nofork", "--nopidfile"},
            dir + "/dbus-daemon.log");
        if (!testproc::WaitFor([&] { return std::filesystem::exists(socket); }, 10)) return;
        address_ = "unix:path=" + socket;
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
        // The Debian interpreter: the package installs the module for it.
        mock_ = testproc::Spawn(
            {"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "logind"},
            dir + "/dbusmock.log");
        bus_ = QDBusConnection::connectToBus(QString::fromStdString(address_), kConnectionName);
        ready_ = bus_.isConnected() &&
                 testproc::WaitFor(
                     [&] { return bus_.interface()->isServiceRegistered(kService).value(); }, 20);
    }
    ~CMockLogind() {
        QDBusConnection::disconnectFromBus(kConnectionName);
        testproc::EndProcess(mock_);
        testproc::EndProcess(daemon_);
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    CMockLogind(const CMockLogind&) = delete;
    CMockLogind& operator=(const CMockLogind&) = delete;

    bool Ready() const { return ready_; }
    std::string Logs() const {
        std::string all;
        for (const char* name : {"/dbus-daemon.log", "/dbusmock.log"}) {
            std::ifstream in(folder_.path().toStdString() + name);
            all += std::string(name) + ":\n" + std::string(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }

    // logind announces that the system goes to sleep (true) or woke up.
    bool EmitPrepareForSleep(bool sleeping) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kService, kPath, "org.freedesktop.DBus.Mock", "EmitSignal");
        call << QString(kManager) << QString("PrepareForSleep") << QString("b")
             << QVariant::fromValue(QVariantList{QVariant(sleeping)});
        return bus_.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
    }

    // The inhibitors logind holds; an inhibitor goes when its holder closes
    // the descriptor logind gave it.
    std::vector<Inhibitor> Inhibitors() {
        QDBusMessage list =
            QDBusMessage::createMethodCall(kService, kPath, kManager, "ListInhibitors");
        const QDBusMessage reply = bus_.call(list, QDBus::Block, 5000);
        std::vector<Inhibitor> out;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return out;
        const QDBusArgument arg = reply.arguments().at(0).value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            arg.beginStructure();
            arg >> what >> who >> why >> mode >> uid >> pid;
            arg.endStructure();
            out.push_back(
                {what.toStdString(), who.toStdString(), why.toStdString(), mode.toStdString()});
        }
        arg.endArray();
        return out;
    }

  private:
    static constexpr const char* kConnectionName = "mock-logind-test";
    QTemporaryDir folder_;
    pid_t daemon_ = -1;
    pid_t mock_ = -1;
    std::string address_;
    QDBusConnection bus_{QString()};
    bool ready_ = false;
};

}  // namespace apptest
