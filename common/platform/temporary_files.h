// Files still being written. A writer makes its file under a temporary name beside the file it
// becomes: that file's name, the writer's process number, a counter and ".tmp$" (the suite's mark
// of a file still being written), and renames it into place when it is complete. From the moment
// the name exists until the writer closes the file, the writer holds a lock on it. The lock, not
// the process number, tells a stopped writer's file from a live one's: a process number means
// nothing to another PID namespace (a container sharing the data folder) or another machine (a
// shared folder), while the lock holds for all of them where the folder supports locks.
#pragma once

#include <filesystem>

namespace plox {

// Creates a new temporary file beside `target`, open with `access` (O_WRONLY or O_RDWR) and
// locked by this writer until the descriptor is closed. The descriptor, or -1 (errno set) when no
// file could be made; `temp` names it.
int CreateTemporaryFile(const std::filesystem::path& target, int access, unsigned mode,
                        std::filesystem::path* temp);

// For tests: called with a new temporary file's name between its creation and its writer's lock,
// the moment in which another program's open may find it unlocked and take it away. Null (the
// default): nothing is called.
using TemporaryCreatedHook = void (*)(const std::filesystem::path& temp);
void SetTemporaryCreatedHookForTests(TemporaryCreatedHook hook);

// Removes the temporary file at `path` when its writer has gone: its lock can be had (what a
// writer holds from the file's first moment on). A file held by its writer stays, and so does one
// whose lock cannot be asked for (a folder without locks). True when it was removed.
bool RemoveAbandonedTemporary(const std::filesystem::path& path);

// True when the open file `fd` is the file under `path` (not one removed, or renamed away, since
// it was opened): a lock taken on a file whose name has gone is no lock.
bool StillNamed(int fd, const std::filesystem::path& path);

// Opens the file at `path` (made by CreateTemporaryFile, perhaps renamed since) with `access` and
// takes its writer's lock for this program, without waiting: the file's writer has gone. The
// descriptor, holding the lock until it is closed; or -1 with errno EAGAIN while the writer (or
// another program that took the lock over) still holds it, ENOENT when the file is gone, or the
// error of the open or of the lock (ENOLCK and the like in a folder without locks).
int TakeOverWriterLock(const std::filesystem::path& path, int access);

}  // namespace plox
