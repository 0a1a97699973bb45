// Work run in a child process of the test, for what one process cannot show
// of itself: a second run of the program beside the test's, a user other
// than the test's, a mount namespace of its own. The child reports back in
// a text.
#pragma once

#include <functional>
#include <string>

// Runs work in a forked child and returns the text it returned
// ("exception: ..." when it threw), followed by "child ended by signal N"
// or "child ended with exit code N" when it did not end as work returned
// (killed, say, or out of memory in a way the run time could not report). The
// child ends without running the parent's exit handlers.
std::string RunInChildProcess(const std::function<std::string()>& work);
