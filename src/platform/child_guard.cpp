#include "platform/child_guard.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/child_process.hpp"

namespace vantrel::platform {

namespace {

// One record a message; the socket keeps their boundaries and their order.
struct Message {
    int32_t kind;  // one of the three below
    int32_t pid;
};
constexpr int32_t kForget = 0;  // the group is dropped
constexpr int32_t kWatch = 1;   // the group is listed
constexpr int32_t kHello = 2;   // the guard's first word: its own pid

// More children at once than the program ever runs; one past it is left unguarded.
constexpr size_t kGuardCapacity = 4096;

// The guard itself, after fork in a program that may have many threads: only calls that are
// safe there (no allocation, no locks), and a table of its own in static storage.
[[noreturn]] void guard_main(int fd) {
    (void)setsid();  // out of the program's group: a signal meant for the program misses it
    (void)prctl(PR_SET_NAME, "vantrel-guard", 0, 0, 0);
    // Holds nothing of the program's open: a lock or a pipe's end would outlive the program.
    if (fd > 0) {
        (void)syscall(SYS_close_range, 0u, static_cast<unsigned>(fd - 1), 0u);
    }
    (void)syscall(SYS_close_range, static_cast<unsigned>(fd + 1), ~0u, 0u);
    sigset_t none;
    sigemptyset(&none);
    (void)sigprocmask(SIG_SETMASK, &none, nullptr);
    const Message hello{kHello, static_cast<int32_t>(getpid())};
    if (send(fd, &hello, sizeof hello, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof hello)) {
        _exit(1);
    }

    static pid_t groups[kGuardCapacity];
    size_t count = 0;
    for (;;) {
        Message m{};
        const ssize_t n = recv(fd, &m, sizeof m, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n != static_cast<ssize_t>(sizeof m)) {
            break;  // the program is gone: every copy of its end is closed
        }
        if (m.kind == kWatch) {
            if (count < kGuardCapacity) {
                groups[count++] = m.pid;
            }
            continue;
        }
        for (size_t i = 0; i < count; ++i) {
            if (groups[i] == m.pid) {
                groups[i] = groups[--count];
                break;
            }
        }
    }
    for (size_t i = 0; i < count; ++i) {
        (void)killpg(groups[i], SIGKILL);
    }
    _exit(0);
}

struct Guard {
    std::mutex mutex;
    int socket = -1;  // the program's end; -1 while no guard runs
    pid_t pid = 0;
    std::unordered_map<pid_t, ChildRole> children;

    bool send(int32_t kind, pid_t child) {
        const Message m{kind, static_cast<int32_t>(child)};
        ssize_t n;
        do {
            n = ::send(socket, &m, sizeof m, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n == static_cast<ssize_t>(sizeof m);
    }

    // Ends a guard that no longer answers; killed first, so it ends no child on its way out.
    void stop() {
        if (pid > 0) {
            (void)kill(pid, SIGKILL);
        }
        close(socket);
        socket = -1;
        pid = 0;
    }

    // A guard that runs and lists every child in the table, or none (then false).
    bool ensure_running() {
        if (socket >= 0) {
            return true;
        }
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
            return false;
        }
        // Forked twice, so that the guard is nobody's child here: the program never has to reap
        // it, and a restart (exec) leaves no zombie behind.
        const pid_t middle = fork();
        if (middle == 0) {
            if (fork() == 0) {
                guard_main(ends[1]);
            }
            _exit(0);
        }
        close(ends[1]);
        if (middle < 0) {
            close(ends[0]);
            return false;
        }
        while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
        socket = ends[0];
        Message hello{};
        ssize_t n;
        do {
            n = recv(socket, &hello, sizeof hello, 0);
        } while (n < 0 && errno == EINTR);
        if (n != static_cast<ssize_t>(sizeof hello) || hello.kind != kHello) {
            stop();  // no guard came up (its end closed with the middle process)
            return false;
        }
        pid = hello.pid;
        // A guard started after an earlier one died learns of the children already running.
        for (const auto& [child, role] : children) {
            if (!send(kWatch, child)) {
                stop();
                return false;
            }
        }
        return true;
    }
};

// Never destroyed: children may still end after static destructors have run.
Guard& guard() {
    static Guard* g = new Guard;
    return *g;
}

}  // namespace

void guard_child(pid_t pid, ChildRole role) {
    Guard& g = guard();
    std::lock_guard lock(g.mutex);
    g.children[pid] = role;
    if (!g.ensure_running()) {
        return;
    }
    // A guard that has died (killed from outside) is replaced, and learns the whole table.
    if (!g.send(kWatch, pid)) {
        g.stop();
        (void)g.ensure_running();
    }
}

void unguard_child(pid_t pid) {
    Guard& g = guard();
    std::lock_guard lock(g.mutex);
    g.children.erase(pid);
    if (g.socket >= 0 && !g.send(kForget, pid)) {
        g.stop();
    }
}

void end_probes() {
    Guard& g = guard();
    // Under the lock: an owner drops its child from the table before it reaps it, so every pid
    // here still names that child.
    std::lock_guard lock(g.mutex);
    for (const auto& [child, role] : g.children) {
        if (role == ChildRole::Probe) {
            kill_process_tree(child);
        }
    }
}

pid_t child_guard_pid() {
    Guard& g = guard();
    std::lock_guard lock(g.mutex);
    return g.pid;
}

}  // namespace vantrel::platform
