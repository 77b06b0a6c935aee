#include "UUnnamedFileStock.h"

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr mode_t NewFileMode = 0666;   // less the umask, as for a file opened on the spot

// Of the descriptors still free: below this many no stock is worth its
// share, and at most one in AheadShare is held ready, one in WaitingShare
// waits to be closed.
constexpr rlim_t LeastFreeDescriptors = 64;
constexpr rlim_t AheadShare = 16;
constexpr rlim_t WaitingShare = 8;
constexpr rlim_t MostAhead = 16;
constexpr rlim_t MostWaitingToClose = 256;

std::atomic<bool> ThreadRefusedForTests{false};

// The soft limit less the descriptors open now; 0 when either is unknown.
rlim_t FreeDescriptors()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    DIR* listing = ::opendir("/proc/self/fd");
    if (listing == nullptr)
        return 0;
    rlim_t open = 0;
    while (const dirent* entry = ::readdir(listing))
        if (entry->d_name[0] != '.')
            ++open;
    ::closedir(listing);
    --open;   // the listing's own
    return limit.rlim_cur > open ? limit.rlim_cur - open : 0;
}

// Local file systems without a flush on close: their close returns no error
// that a write did not already report.
bool CloseReportsNoError(int folder)
{
    struct statfs info {};
    if (::fstatfs(folder, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case TMPFS_MAGIC:
    case EXT4_SUPER_MAGIC:   // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::unique_ptr<TUnnamedFileStock> TUnnamedFileStock::Start(int folder)
{
    const rlim_t free = FreeDescriptors();
    if (free < LeastFreeDescriptors)
        return nullptr;
    std::unique_ptr<TUnnamedFileStock> stock(
        new TUnnamedFileStock(std::min(MostAhead, free / AheadShare), std::min(MostWaitingToClose, free / WaitingShare)));
    stock->FFolder = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (stock->FFolder < 0)
        return nullptr;
    stock->FClosesBehind = CloseReportsNoError(stock->FFolder);
    try {
        if (ThreadRefusedForTests)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        stock->FHelper = std::thread([helper = stock.get()] { helper->Serve(); });
    } catch (const std::system_error&) {
        return nullptr;   // the destructor closes the duplicate
    }
    return stock;
}

void TUnnamedFileStock::SetThreadRefusedForTests(bool refused)
{
    ThreadRefusedForTests = refused;
}

TUnnamedFileStock::TUnnamedFileStock(std::size_t ahead, std::size_t waiting)
    : FMostAhead(ahead), FRefillBelow(ahead / 2), FMostWaitingToClose(waiting)
{
    FFiles.reserve(FMostAhead);
    FToClose.reserve(FMostWaitingToClose);
}

TUnnamedFileStock::~TUnnamedFileStock()
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FEnding = true;
    }
    FWanted.notify_one();
    if (FHelper.joinable())
        FHelper.join();
    for (const int file : FToClose)
        ::close(file);
    for (const int file : FFiles)
        ::close(file);
    if (FFolder >= 0)
        ::close(FFolder);
}

int TUnnamedFileStock::Take()
{
    std::unique_lock<std::mutex> lock(FLock);
    if (FFiles.empty())
        return -1;
    const int file = FFiles.back();
    FFiles.pop_back();
    const bool wake = FFiles.size() == FRefillBelow && !FFailed;
    lock.unlock();
    if (wake)
        FWanted.notify_one();
    return file;
}

bool TUnnamedFileStock::CloseBehind(int file)
{
    if (!FClosesBehind)
        return false;
    std::unique_lock<std::mutex> lock(FLock);
    if (FToClose.size() >= FMostWaitingToClose)
        return false;
    FToClose.push_back(file);
    const bool wake = FToClose.size() == CloseBatch;
    lock.unlock();
    if (wake)
        FWanted.notify_one();
    return true;
}

void TUnnamedFileStock::Serve()
{
    std::vector<int> closing;
    closing.reserve(FMostWaitingToClose);
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
        FWanted.wait(lock, [this] {
            return FEnding || FToClose.size() >= CloseBatch || (!FFailed && FFiles.size() <= FRefillBelow);
        });
        if (FEnding)
            return;   // the destructor closes what is left
        closing.swap(FToClose);
        lock.unlock();
        for (const int file : closing)
            ::close(file);
        closing.clear();
        lock.lock();
        while (!FEnding && !FFailed && FFiles.size() < FMostAhead && FToClose.size() < CloseBatch) {
            lock.unlock();
            const int file = ::openat(FFolder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, NewFileMode);
            lock.lock();
            if (file < 0)
                FFailed = true;   // the taker meets the error on its own open
            else
                FFiles.push_back(file);
        }
    }
}
