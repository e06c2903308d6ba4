// The session side of the single-instance check: the named locks of clsInstanceLock, and a local
// socket per program name ("<name>.sock" in the user's runtime folder) on which the running
// program listens; a second start finds it there and asks it to come to the front.
#pragma once

#include <QLocalServer>
#include <QObject>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/dialogs/clsInstanceProbe.h"
#include "common/platform/clsInstanceLock.h"

namespace plox {

// The request a second start sends.
inline constexpr const char* kRaiseRequest = "raise\n";

class TInstanceProbe : public IInstanceProbe {
 public:
  // `runtimeFolder` empty: no safe folder exists, so no lock can be made.
  explicit TInstanceProbe(std::optional<std::filesystem::path> runtimeFolder);
  Lock AcquireLock(const std::string& name) override;
  bool FindRunning(const std::string& name) override;
  void RequestRaise(const std::string& name) override;

  bool Holds(const std::string& name) const;
  const std::optional<std::filesystem::path>& RuntimeFolder() const { return folder_; }
  std::filesystem::path SocketPath(const std::string& name) const;

 private:
  std::optional<std::filesystem::path> folder_;
  std::map<std::string, std::unique_ptr<TInstanceLock>> locks_;
};

// Listens for raise requests of later starts. Only the holder of the program's lock listens, so
// a socket left by a crashed run can be removed safely.
class TRaiseServer : public QObject {
  Q_OBJECT
 public:
  explicit TRaiseServer(QObject* parent = nullptr);
  bool Listen(const std::filesystem::path& socketPath);
  // The window that comes to the front. A request that arrived before the window existed is
  // handed to it at once.
  void SetWindow(std::function<void()> raise);

 Q_SIGNALS:
  void RaiseRequested();

 private:
  QLocalServer server_;
  std::function<void()> raise_;
  bool pending_ = false;
};

}  // namespace plox
