#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The kernel's share of a small file, done beside the export on a thread of
// its own: unnamed files of one folder opened ahead, and finished files
// closed behind. Making and closing a file cost the kernel most of a small
// file's time. An unnamed file is invisible until it is linked under a name,
// so opening it early changes nothing anyone can see, and a kill leaves
// nothing behind. A finished file is closed behind only on a file system
// whose close cannot report an error (a local one): where close may report
// that the data did not arrive (a network file system), the caller closes
// and learns it.
//
// The stock holds only a share of the descriptors the process may still
// open, so that the export's own files and the log always find one.
//
// When no file is ready, or the thread met any error, Take says so and the
// caller opens its own, meeting the error itself in its place.
class TUnnamedFileStock {
public:
    // A stock for the folder (duplicated: the caller may close its own handle
    // at any time); nullptr when too few descriptors are free or the stock
    // cannot start, and then nothing of it stays open.
    static std::unique_ptr<TUnnamedFileStock> Start(int folder);
    // Closes what is left: every file handed to CloseBehind is closed on return.
    ~TUnnamedFileStock();
    TUnnamedFileStock(const TUnnamedFileStock&) = delete;
    TUnnamedFileStock& operator=(const TUnnamedFileStock&) = delete;

    // A file open for writing in the folder, now the caller's; -1 when none is ready.
    int Take();
    // Takes a finished file of the folder to close it later; false when the
    // caller has to close it itself.
    bool CloseBehind(int file);

    // Makes every later stock fail to start as if its thread could not be
    // made (for tests).
    static void SetThreadRefusedForTests(bool refused);

private:
    // At most ahead files ready and waiting files to close.
    TUnnamedFileStock(std::size_t ahead, std::size_t waiting);
    void Serve();

    static constexpr std::size_t CloseBatch = 8;   // fewer wake-ups

    int FFolder = -1;   // a duplicate of the caller's
    const std::size_t FMostAhead;
    const std::size_t FRefillBelow;
    const std::size_t FMostWaitingToClose;
    bool FClosesBehind = false;
    std::mutex FLock;
    std::condition_variable FWanted;
    std::vector<int> FFiles;      // ready, taken from the back
    std::vector<int> FToClose;
    bool FEnding = false;
    bool FFailed = false;
    std::thread FHelper;
};
