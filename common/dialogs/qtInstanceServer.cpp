#include "common/dialogs/qtInstanceServer.h"

#include <QLocalSocket>

namespace plox {

namespace {
constexpr int kConnectTimeoutMs = 1000;
}

TInstanceProbe::TInstanceProbe(std::optional<std::filesystem::path> runtimeFolder) : folder_(std::move(runtimeFolder)) {}

std::filesystem::path TInstanceProbe::SocketPath(const std::string& name) const {
  return folder_ ? *folder_ / (name + ".sock") : std::filesystem::path();
}

IInstanceProbe::Lock TInstanceProbe::AcquireLock(const std::string& name) {
  if (!folder_) return Lock::Unavailable;
  auto lock = std::make_unique<TInstanceLock>();
  switch (lock->Acquire(*folder_, name)) {
    case TInstanceLock::Result::Acquired:
      locks_[name] = std::move(lock);
      return Lock::Acquired;
    case TInstanceLock::Result::HeldByOther:
      return Lock::HeldByOther;
    case TInstanceLock::Result::Unavailable:
      return Lock::Unavailable;
  }
  return Lock::Unavailable;
}

bool TInstanceProbe::Holds(const std::string& name) const {
  auto it = locks_.find(name);
  return it != locks_.end() && it->second->Held();
}

bool TInstanceProbe::FindRunning(const std::string& name) {
  if (!folder_) return false;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(SocketPath(name).string()));
  bool found = socket.waitForConnected(kConnectTimeoutMs);
  socket.abort();
  return found;
}

void TInstanceProbe::RequestRaise(const std::string& name) {
  if (!folder_) return;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(SocketPath(name).string()));
  if (!socket.waitForConnected(kConnectTimeoutMs)) return;
  socket.write(kRaiseRequest);
  socket.waitForBytesWritten(kConnectTimeoutMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectTimeoutMs);
}

TRaiseServer::TRaiseServer(QObject* parent) : QObject(parent) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        QByteArray request = socket->readAll();
        if (!request.contains(QByteArray("raise"))) return;
        if (raise_) {
          raise_();
        } else {
          pending_ = true;
        }
        Q_EMIT RaiseRequested();
      });
    }
  });
}

void TRaiseServer::SetWindow(std::function<void()> raise) {
  raise_ = std::move(raise);
  if (raise_ && pending_) {
    pending_ = false;
    raise_();
  }
}

bool TRaiseServer::Listen(const std::filesystem::path& socketPath) {
  QString path = QString::fromStdString(socketPath.string());
  QLocalServer::removeServer(path);
  return server_.listen(path);
}

}  // namespace plox
