// How the simulated system hands an event to the application: on the main thread.
//
// Events the outside world causes (a test answering a prompt, a beacon coming into range) run at
// once when triggered on the main thread, as if delivered between two turns of its loop; from any
// other thread they are posted there. Answers to the application's own calls are always posted,
// so they never run inside the call that asked for them.
#pragma once

#include "platform/foundation/RunLoop.h"

#include <utility>

namespace dev::detail {

inline void deliverOnMain(fnd::Task task) {
    fnd::RunLoop& loop = fnd::RunLoop::main();
    if (fnd::RunLoop::isMainThread()) task();
    else loop.post(std::move(task));
}

inline void answerLater(fnd::Task task) { fnd::RunLoop::main().post(std::move(task)); }

}  // namespace dev::detail
