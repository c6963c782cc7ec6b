#include "services/bytes/simple_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace zep::simple_io {

namespace {

// Single system calls move at most this much, below the kernel's own cap.
constexpr int64_t max_step = 1 << 30;

bool is_dir_entry(int dir_fd, const dirent* entry) {
    if (entry->d_type == DT_DIR) return true;
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return false;
    struct stat info {};
    // An entry that vanished since it was listed is taken as a file.
    return fstatat(dir_fd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A fresh temporary file next to the target, readable and writable as a
// new file would be (the umask applies).
int open_temporary(const std::string& target, std::string* name) {
    static uint64_t counter = 0;
    std::string folder = folder_of(target);
    std::string base = base_of(target);
    if (base.size() > 200) base.resize(200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        uint64_t tag = (static_cast<uint64_t>(now.tv_nsec) << 20) ^
                       (++counter * 0x9E3779B97F4A7C15u) ^ static_cast<uint64_t>(getpid());
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%012llx.tmp",
                      static_cast<unsigned long long>(tag & 0xFFFFFFFFFFFFull));
        *name = folder + "/." + base + suffix;
        int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

} // namespace

int open(const char* path, uint32_t mode) {
    int flags = O_CLOEXEC;
    if (mode & mode::read) {
        flags |= (mode & mode::write) ? O_RDWR : O_RDONLY;
    } else {
        flags |= O_WRONLY | O_CREAT;
        if (mode & mode::append) flags |= O_APPEND;
        if (!(mode & (mode::append | mode::seek))) flags |= O_TRUNC;
    }
    int fd;
    do {
        fd = ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 && (mode & mode::read)) {
        struct stat info {};
        if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
            ::close(fd);
            errno = EISDIR;
            return -1;
        }
    }
    return fd;
}

int64_t size(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return -1;
    if (!S_ISREG(info.st_mode)) return 0;
    return info.st_size;
}

int64_t read(int fd, void* buffer, int64_t count, int64_t offset) {
    char* out = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        size_t step = static_cast<size_t>(count - done < max_step ? count - done : max_step);
        ssize_t n = offset >= 0 ? ::pread(fd, out + done, step, offset + done)
                                : ::read(fd, out + done, step);
        if (n > 0) {
            done += n;
        } else if (n == 0) {
            break;
        } else if (errno != EINTR && errno != EAGAIN) {
            return done > 0 ? done : -1;
        }
    }
    return done;
}

int64_t write(int fd, const void* bytes, int64_t count, int64_t offset) {
    const char* in = static_cast<const char*>(bytes);
    int64_t done = 0;
    while (done < count) {
        size_t step = static_cast<size_t>(count - done < max_step ? count - done : max_step);
        ssize_t n = offset >= 0 ? ::pwrite(fd, in + done, step, offset + done)
                                : ::write(fd, in + done, step);
        if (n > 0) {
            done += n;
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            return -1;
        }
    }
    return count;
}

bool close(int fd) {
    // A close interrupted by a signal has still released the descriptor.
    return ::close(fd) == 0 || errno == EINTR;
}

bool exists(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0;
}

bool is_directory(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_named_pipe(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISFIFO(info.st_mode);
}

bool create_dir(const char* path) {
    return ::mkdir(path, 0777) == 0;
}

bool delete_(const char* path) {
    struct stat info {};
    if (::lstat(path, &info) != 0) return false;
    return S_ISDIR(info.st_mode) ? ::rmdir(path) == 0 : ::unlink(path) == 0;
}

bool rename_file(const char* from, const char* to) {
    return ::rename(from, to) == 0;
}

bool query(const char* path, FileTime* out) {
    struct stat info {};
    if (::stat(path, &info) != 0) return false;
    tm fields{};
    time_t seconds = info.st_mtim.tv_sec;
    if (!gmtime_r(&seconds, &fields)) return false;
    *out = {fields.tm_year + 1900,
            fields.tm_mon + 1,
            fields.tm_mday,
            fields.tm_hour,
            fields.tm_min,
            fields.tm_sec,
            static_cast<int32_t>(info.st_mtim.tv_nsec),
            S_ISDIR(info.st_mode)};
    return true;
}

bool list_dir(const char* path, std::vector<DirEntry>* out) {
    DIR* dir = ::opendir(path);
    if (!dir) return false;
    int dir_fd = dirfd(dir);
    for (;;) {
        errno = 0;
        dirent* entry = ::readdir(dir);
        if (!entry) break;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        out->push_back({name, is_dir_entry(dir_fd, entry)});
    }
    bool ok = errno == 0;
    ::closedir(dir);
    return ok;
}

namespace {

// Opens the target itself, truncated: the write gives no guarantee then.
bool write_in_place(Replacement* out) {
    out->temporary.clear();
    out->fd = open(out->target.c_str(), mode::write);
    return out->fd >= 0;
}

} // namespace

bool begin_replace(const char* path, Replacement* out) {
    out->fd = -1;
    out->temporary.clear();
    out->target = path;
    struct stat info {};
    bool existed = ::lstat(path, &info) == 0;
    if (existed && S_ISLNK(info.st_mode)) {
        // Replace the file the link names, keeping the link.
        char* real = ::realpath(path, nullptr);
        if (!real) {
            // A dangling link: opening through it creates the file it names
            // (there is no old content to keep); a loop fails as opening it.
            return write_in_place(out);
        }
        out->target = real;
        std::free(real);
        existed = ::stat(out->target.c_str(), &info) == 0;
    }
    if (existed && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (existed && !S_ISREG(info.st_mode)) {
        out->fd = open(out->target.c_str(), mode::write);
        return out->fd >= 0;
    }
    // A file the process may not write is refused, as opening it would be:
    // a folder open to new files must not let a replacement in.
    if (existed && ::faccessat(AT_FDCWD, out->target.c_str(), W_OK, AT_EACCESS) != 0) return false;
    int fd = open_temporary(out->target, &out->temporary);
    if (fd < 0) {
        int error = errno;
        // A folder that takes no new files but holds a writable file: that
        // file can only be written in place.
        if (existed && (error == EACCES || error == EPERM)) return write_in_place(out);
        out->temporary.clear();
        errno = error;
        return false;
    }
    if (existed) {
        if ((info.st_uid != ::geteuid() || info.st_gid != ::getegid()) &&
            ::fchown(fd, info.st_uid, info.st_gid) != 0) {
            // A new file could not keep the owner and group (another user's
            // file that we may write): the file is written in place instead.
            ::close(fd);
            ::unlink(out->temporary.c_str());
            return write_in_place(out);
        }
        ::fchmod(fd, info.st_mode & 07777);
    }
    out->fd = fd;
    return true;
}

bool commit_replace(Replacement* replacement) {
    bool ok = close(replacement->fd);
    replacement->fd = -1;
    if (replacement->temporary.empty()) return ok;
    if (ok) ok = ::rename(replacement->temporary.c_str(), replacement->target.c_str()) == 0;
    if (!ok) {
        int error = errno;
        ::unlink(replacement->temporary.c_str());
        errno = error;
    }
    replacement->temporary.clear();
    return ok;
}

void abandon_replace(Replacement* replacement) {
    int error = errno;
    if (replacement->fd >= 0) ::close(replacement->fd);
    replacement->fd = -1;
    if (!replacement->temporary.empty()) ::unlink(replacement->temporary.c_str());
    replacement->temporary.clear();
    errno = error;
}

} // namespace zep::simple_io
