#include "shell/main_thread.hpp"

#include <glib.h>

namespace vantrel::shell {

void run_on_main(std::function<void()> task) {
    GMainContext* main = g_main_context_default();
    if (g_main_context_is_owner(main)) {
        task();
        return;
    }
    // Always through a source, never g_main_context_invoke: from a thread with no main context of
    // its own, that one takes the main context whenever no loop holds it (before the main loop
    // starts and after it has ended, while workers still answer) and runs the task right there,
    // on the calling thread. WebKit, its JavaScript engine and GTK may only be touched from the
    // main thread; a task posted once the loop has ended never runs.
    using Task = std::function<void()>;
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<Task*>(data))();
            return G_SOURCE_REMOVE;
        },
        new Task(std::move(task)), [](gpointer data) { delete static_cast<Task*>(data); });
    g_source_attach(source, main);
    g_source_unref(source);
}

}  // namespace vantrel::shell
