// Preloaded into zorvalith-cli by the kill test: counts every call that changes a file or flushes
// one (flush, sync, close, rename, link, unlink, mkdir, rmdir) and, when ZV_KILL_AT is N, ends
// the process with SIGKILL just before the N-th. With ZV_KILL_COUNT naming a file, writes the
// number of calls there at the end of a run that was not killed. Other programs (the shell that
// starts the tool) are left alone.

#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool active = false;
long killAt = 0;
long calls = 0;

__attribute__((constructor)) void Start() {
    active = strcmp(program_invocation_short_name, "zorvalith-cli") == 0;
    if (const char* at = getenv("ZV_KILL_AT")) killAt = atol(at);
}

__attribute__((destructor)) void Stop() {
    const char* countFile = getenv("ZV_KILL_COUNT");
    if (!active || countFile == nullptr) return;
    if (FILE* file = fopen(countFile, "w")) {
        fprintf(file, "%ld\n", calls);
        fclose(file);
    }
}

// Counts one call; the N-th is never made.
void Point() {
    if (!active) return;
    if (++calls == killAt) raise(SIGKILL);
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int fflush(FILE* file) {
    if (file != nullptr) Point();
    static auto next = Next<int (*)(FILE*)>("fflush");
    return next(file);
}

int fsync(int fd) {
    Point();
    static auto next = Next<int (*)(int)>("fsync");
    return next(fd);
}

int syncfs(int fd) {
    Point();
    static auto next = Next<int (*)(int)>("syncfs");
    return next(fd);
}

int fclose(FILE* file) {
    Point();
    static auto next = Next<int (*)(FILE*)>("fclose");
    return next(file);
}

int rename(const char* from, const char* to) {
    Point();
    static auto next = Next<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    Point();
    static auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return next(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to) {
    Point();
    static auto next = Next<int (*)(const char*, const char*)>("link");
    return next(from, to);
}

int unlink(const char* path) {
    Point();
    static auto next = Next<int (*)(const char*)>("unlink");
    return next(path);
}

int mkdir(const char* path, mode_t mode) {
    Point();
    static auto next = Next<int (*)(const char*, mode_t)>("mkdir");
    return next(path, mode);
}

int rmdir(const char* path) {
    Point();
    static auto next = Next<int (*)(const char*)>("rmdir");
    return next(path);
}

}  // extern "C"
