// Task pool: the tasks of one call shared between the calling thread and a
// few helper threads. Used by the zip archive to make and deflate its entries
// side by side. Guarantees: task(i) runs once for every i; every helper has
// stopped when run_tasks returns or throws; the first exception reaches the
// caller and no task is started after it.
#pragma once

#include <functional>

namespace tarvek::exporting {

// Runs task(0) ... task(count - 1), taken in increasing order by the calling
// thread and at most `helpers` helper threads (never more threads than
// tasks). A helper that cannot be started leaves its share to the others.
void run_tasks(int count, int helpers, const std::function<void(int index)>& task);

// One helper per further hardware thread: the usual choice of a caller that
// runs alone.
int default_helpers();

}  // namespace tarvek::exporting
