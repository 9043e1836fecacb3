#pragma once
// Work over the rows of a picture shared between the calling thread and a
// few helper threads that are started once and then wait for the next
// picture: threads started for every scaling came late to their first rows
// (a view step's scaling took 1.3-1.4 ms that way, 1.1-1.2 ms with helpers
// that wait).

#include <functional>

namespace orvane {

// Calls work(first, end) over the rows [0, count) in chunks of `chunkRows`,
// on this thread and on up to `maxHelpers` helpers (none for fewer than
// `minRowsForHelpers` rows), and returns when every chunk is done. The
// calling thread takes chunks too and waits only for those a helper has
// taken: a helper that comes late finds nothing left and costs nothing, and
// where no helper thread can be started this thread does all the work. Any
// thread may call it, also several at once; the work must not throw.
void RunInChunks(int count, int chunkRows, int minRowsForHelpers, int maxHelpers,
                 const std::function<void(int, int)>& work);

}  // namespace orvane
