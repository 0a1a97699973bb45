#include "platform/Parallel.h"

#include <algorithm>
#include <exception>
#include <future>
#include <vector>

#include "platform/System.h"

void ForEachPart(std::size_t count, std::size_t minimum,
                 const std::function<void(std::size_t, std::size_t)>& part) {
  const std::size_t parts =
      std::clamp<std::size_t>(count / std::max<std::size_t>(minimum, 1), 1, os::UsableProcessors());
  if (parts == 1) {
    if (count > 0) part(0, count);
    return;
  }
  auto bound = [count, parts](std::size_t i) {
    return count / parts * i + std::min(i, count % parts);
  };
  std::vector<std::future<void>> others;
  others.reserve(parts - 1);
  std::exception_ptr thrown;
  try {
    for (std::size_t i = 1; i < parts; ++i)
      others.push_back(
          std::async(std::launch::async | std::launch::deferred, part, bound(i), bound(i + 1)));
    part(0, bound(1));
  } catch (...) {
    thrown = std::current_exception();
  }
  for (std::future<void>& other : others) {
    try {
      other.get();
    } catch (...) {
      if (!thrown) thrown = std::current_exception();
    }
  }
  if (thrown) std::rethrow_exception(thrown);
}
