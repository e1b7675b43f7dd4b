#pragma once

// The children that must not outlive the program, and the guard that ends them when the program
// ends in a way that runs none of its own code (a crash, SIGKILL, an exec).
//
// The guard is a small process forked once, on the first child's start, that holds the other end
// of a socket: it learns each child's process group as the child starts and ends, and when the
// socket closes (the kernel closes it whatever way the program ends) it kills every group still
// listed, so yt-dlp and the ffmpeg it started go together. A death signal set on the child
// (PR_SET_PDEATHSIG) would follow the thread that started it, which in a worker pool comes and
// goes, and would reach the group's leader only, never its ffmpeg.
//
// Known gaps: a descendant that leaves its group (setsid) is not reached; a child that the
// program starts and then dies before it is listed (the moment between the two) is not either.
//
// The table of children is process-wide, as the guard is: one program, one guard.

#include <sys/types.h>

namespace vantrel::platform {

// What a child is, for the exit sweep: a probe (a version check, a metadata probe) is of no use
// once the program quits and is ended by end_probes(); any other child (a download) is left to
// the sweep's own handling. The guard ends both kinds.
enum class ChildRole { Task, Probe };

// Lists the group `pid` leads with the guard (starting it when needed). A failure to start the
// guard leaves the child running unguarded; the next child tries again.
void guard_child(pid_t pid, ChildRole role);

// Drops `pid` from the list. Call while the child is still unreaped, so its pid cannot yet name
// another process.
void unguard_child(pid_t pid);

// Kills the process tree of every listed probe. The children's owners reap them as usual.
void end_probes();

// The guard's pid, 0 while there is none: for tests.
pid_t child_guard_pid();

}  // namespace vantrel::platform
