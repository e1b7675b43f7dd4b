#include "shell/context_thread.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include "platform/process_image.hpp"

namespace vantrel::shell {

namespace {

struct Job {
    ContextBuilder build;
    std::optional<Result<context::AppContext>> result;
};

void* run_job(void* data) {
    auto* job = static_cast<Job*>(data);
    try {
        job->result = job->build();
    } catch (const std::exception& e) {
        job->result = fail(AppError::internal(e.what()));
    }
    return nullptr;
}

[[noreturn]] void die(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    platform::exit_at_once(kStartFailureExitCode);
}

}  // namespace

context::AppContext build_context_on_own_thread(ContextBuilder build) {
    Job job{build, std::nullopt};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextThreadStack);
    pthread_t thread;
    const int error = pthread_create(&thread, &attr, &run_job, &job);
    pthread_attr_destroy(&attr);
    if (error != 0) {
        die(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
    }
    pthread_join(thread, nullptr);
    if (!job.result || !*job.result) {
        // The context is not generated: `build_app_context` assembles it from the build's
        // constants and settings and the page's asset table (the one part generated, at build
        // time). The line keeps its words all the same: it is the program's fixed start-up
        // failure text, and whoever watches standard error matches it as it stands.
        die("the generated application context failed during its creation" +
            (job.result ? ": " + job.result->error().display() : std::string()));
    }
    return std::move(**job.result);
}

}  // namespace vantrel::shell
