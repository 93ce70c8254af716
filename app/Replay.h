#pragma once
// Verified results: a flight record replayed headless from its own sky, in
// a process that has flown nothing before (so nothing of another flight can
// leak into it), with its saves in a throw-away folder (so a replay never
// touches the player's progress).

#include <iosfwd>
#include <string>

#include "app/Options.h"

namespace app {

// `skydart --verify FILE`: prints one JSON line (what the record claims,
// what the replay gave, whether they match) and returns 0 when they match,
// 1 when they do not or the record cannot be read. With `dumpAtEnd` the
// state line of the replayed game comes first.
int RunVerify(const std::string& file, bool dumpAtEnd, std::ostream& out, std::ostream& err);

// Runs `skydart --verify FILE` as a child process of this executable and
// hands back its output; the status is the child's.
int VerifyInChild(const std::string& file, bool dumpAtEnd, std::string& output);

// The flight code of the sky a flight flew (empty when a code cannot name it).
std::string CodeOfCurrentFlight();

}  // namespace app
