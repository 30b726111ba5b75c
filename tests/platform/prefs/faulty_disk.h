#pragma once
// Storage that refuses writes, for the preference store tests:
//
// - FaultyDisk: a SQLite file layer over the default one that, once told to, fails writes the
//   way a full disk does, or opens files the way a read-only file or folder lets them be opened.
//   It runs everywhere; it also counts the syncs SQLite asks for.
// - ScratchMount: a small tmpfs of our own, which can be filled up or made read-only, for the
//   real thing. Mounting needs privileges; without them the test is skipped with a message. The
//   mount lives in a mount namespace of the test process only, so it goes away with the process
//   even when a test dies halfway, and the destructor unmounts it otherwise.

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace sky::prefs::test {

class FaultyDisk {
public:
    enum class Fault {
        none,
        full,             ///< every write fails with "no space left"
        read_only_file,   ///< the store's file opens read-only; side files can be made
        read_only_folder, ///< every file opens read-only and none can be made
    };
    static constexpr const char* vfs = "skyway-faulty";

    explicit FaultyDisk(Fault f = Fault::none) {
        install();
        set(f);
        syncs() = 0;
    }
    ~FaultyDisk() { set(Fault::none); }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    void set(Fault f) { fault() = f; }
    /// Syncs of any file since this FaultyDisk was made (or reset_syncs()).
    int sync_count() const { return syncs(); }
    void reset_syncs() { syncs() = 0; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real; // right after this struct, in the block SQLite hands us
    };

    static std::atomic<Fault>& fault() {
        static std::atomic<Fault> f{Fault::none};
        return f;
    }
    static std::atomic<int>& syncs() {
        static std::atomic<int> n{0};
        return n;
    }
    static std::atomic<int>& last_errno() {
        static std::atomic<int> e{0};
        return e;
    }
    static sqlite3_vfs* real_vfs() { return sqlite3_vfs_find(nullptr); }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static bool read_only() {
        return fault() == Fault::read_only_file || fault() == Fault::read_only_folder;
    }

    static int fail(int rc, int err) {
        last_errno() = err;
        return rc;
    }

    static int x_close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
    static int x_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
        return real(f)->pMethods->xRead(real(f), buf, n, at);
    }
    static int x_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
        if (fault() == Fault::full) return fail(SQLITE_FULL, ENOSPC);
        if (read_only()) return fail(SQLITE_READONLY, EROFS);
        return real(f)->pMethods->xWrite(real(f), buf, n, at);
    }
    static int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
        if (read_only()) return fail(SQLITE_IOERR_TRUNCATE, EROFS);
        return real(f)->pMethods->xTruncate(real(f), size);
    }
    static int x_sync(sqlite3_file* f, int flags) {
        ++syncs();
        return real(f)->pMethods->xSync(real(f), flags);
    }
    static int x_file_size(sqlite3_file* f, sqlite3_int64* size) {
        return real(f)->pMethods->xFileSize(real(f), size);
    }
    static int x_lock(sqlite3_file* f, int level) {
        return real(f)->pMethods->xLock(real(f), level);
    }
    static int x_unlock(sqlite3_file* f, int level) {
        return real(f)->pMethods->xUnlock(real(f), level);
    }
    static int x_check_reserved(sqlite3_file* f, int* out) {
        return real(f)->pMethods->xCheckReservedLock(real(f), out);
    }
    static int x_file_control(sqlite3_file* f, int op, void* arg) {
        return real(f)->pMethods->xFileControl(real(f), op, arg);
    }
    static int x_sector_size(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int x_device_characteristics(sqlite3_file* f) {
        return real(f)->pMethods->xDeviceCharacteristics(real(f));
    }
    static int x_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        // A read-only folder cannot hold the shared-memory file.
        if (fault() == Fault::read_only_folder) return fail(SQLITE_CANTOPEN, EROFS);
        return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
    }
    static int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
        return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    }
    static void x_shm_barrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
    static int x_shm_unmap(sqlite3_file* f, int del) {
        return real(f)->pMethods->xShmUnmap(real(f), del);
    }
    static int x_fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
        return real(f)->pMethods->xFetch(real(f), at, n, out);
    }
    static int x_unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
        return real(f)->pMethods->xUnfetch(real(f), at, p);
    }

    static const sqlite3_io_methods* methods() {
        static const sqlite3_io_methods m = {3,
                                             x_close,
                                             x_read,
                                             x_write,
                                             x_truncate,
                                             x_sync,
                                             x_file_size,
                                             x_lock,
                                             x_unlock,
                                             x_check_reserved,
                                             x_file_control,
                                             x_sector_size,
                                             x_device_characteristics,
                                             x_shm_map,
                                             x_shm_lock,
                                             x_shm_barrier,
                                             x_shm_unmap,
                                             x_fetch,
                                             x_unfetch};
        return &m;
    }

    static int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags,
                      int* out_flags) {
        File* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        f->pMethods = nullptr;
        const bool main_db = flags & SQLITE_OPEN_MAIN_DB;
        const bool refuse_writes =
            fault() == Fault::read_only_folder || (fault() == Fault::read_only_file && main_db);
        if (refuse_writes && (flags & SQLITE_OPEN_READWRITE)) {
            if (name && ::access(name, F_OK) != 0) return fail(SQLITE_CANTOPEN, EROFS);
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        const int rc = real_vfs()->xOpen(real_vfs(), name, file->real, flags, out_flags);
        if (rc != SQLITE_OK) return rc;
        f->pMethods = methods();
        return SQLITE_OK;
    }
    static int x_delete(sqlite3_vfs*, const char* name, int sync_dir) {
        if (read_only()) return fail(SQLITE_IOERR_DELETE, EROFS);
        return real_vfs()->xDelete(real_vfs(), name, sync_dir);
    }
    static int x_access(sqlite3_vfs*, const char* name, int what, int* out) {
        const int rc = real_vfs()->xAccess(real_vfs(), name, what, out);
        if (rc == SQLITE_OK && what == SQLITE_ACCESS_READWRITE && read_only()) *out = 0;
        return rc;
    }
    static int x_get_last_error(sqlite3_vfs*, int n, char* buf) {
        if (const int err = last_errno().exchange(0)) return err;
        return real_vfs()->xGetLastError(real_vfs(), n, buf);
    }

    static void install() {
        static const bool done = [] {
            static sqlite3_vfs v = *real_vfs();
            v.zName = vfs;
            v.szOsFile = static_cast<int>(sizeof(File)) + real_vfs()->szOsFile;
            v.pNext = nullptr;
            v.xOpen = x_open;
            v.xDelete = x_delete;
            v.xAccess = x_access;
            v.xGetLastError = x_get_last_error;
            return sqlite3_vfs_register(&v, 0) == SQLITE_OK;
        }();
        if (!done) ADD_FAILURE() << "could not register the faulty file layer";
    }
};

class ScratchMount {
public:
    /// Mounts a tmpfs of SIZE (as mount(8) takes it, "256k") on a fresh folder. Check ok() and
    /// skip with why() when it is false.
    explicit ScratchMount(const std::string& size) {
        std::string pattern = std::filesystem::temp_directory_path() / "skyway-mount-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            why_ = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        path_ = pattern;
        if (!private_namespace()) {
            why_ = "cannot make a mount namespace of our own (" +
                   std::string(std::strerror(ns_errno())) +
                   "): the test needs root or CAP_SYS_ADMIN";
            return;
        }
        const std::string options = "size=" + size + ",mode=0755";
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~ScratchMount() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove(path_, ec);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& path() const { return path_; }

    /// Writes a file until the disk says it is full; true when it did.
    bool fill() const {
        std::FILE* f = std::fopen((path_ / "filler").c_str(), "wb");
        if (!f) return errno == ENOSPC;
        static const std::string block(4096, 'x');
        bool full = false;
        for (int i = 0; i < 1 << 20 && !full; ++i) {
            full = std::fwrite(block.data(), 1, block.size(), f) != block.size() ||
                   std::fflush(f) != 0;
        }
        std::fclose(f);
        // Whatever the last block left over: a few bytes more.
        for (int i = 0; i < 64; ++i) {
            std::FILE* g = std::fopen((path_ / ("crumb" + std::to_string(i))).c_str(), "wb");
            if (!g) break;
            const bool wrote = std::fwrite("x", 1, 1, g) == 1 && std::fflush(g) == 0;
            std::fclose(g);
            if (!wrote) break;
        }
        return full;
    }
    /// Removes what fill() wrote.
    void unfill() const {
        std::error_code ec;
        std::filesystem::remove(path_ / "filler", ec);
        for (int i = 0; i < 64; ++i)
            std::filesystem::remove(path_ / ("crumb" + std::to_string(i)), ec);
    }
    /// Makes the mount read-only (or writable again); true when the kernel let us.
    bool set_read_only(bool ro) const {
        const unsigned long flags = MS_REMOUNT | (ro ? MS_RDONLY : 0);
        return ::mount("tmpfs", path_.c_str(), "tmpfs", flags, nullptr) == 0;
    }

private:
    static int& ns_errno() {
        static int e = 0;
        return e;
    }
    static bool private_namespace() {
        static const bool done = [] {
            // Mounts made here must not show in the namespace we came from.
            const bool ok = ::unshare(CLONE_NEWNS) == 0 &&
                            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
            if (!ok) ns_errno() = errno;
            return ok;
        }();
        return done;
    }

    std::filesystem::path path_;
    std::string why_;
    bool mounted_ = false;
};

} // namespace sky::prefs::test
