// Work cut in parts that run side by side, one for each processor the
// process may run on.
#pragma once

#include <cstddef>
#include <functional>

// Runs part(begin, end) over [0, count), cut in as many parts as the process
// may use processors, each at least minimum long; the first part runs on the
// caller's thread, the others on threads of their own where the system
// starts them, else after it. Returns once every part is done; what a part
// threw is thrown then, the earliest part's first.
void ForEachPart(std::size_t count, std::size_t minimum,
                 const std::function<void(std::size_t, std::size_t)>& part);
