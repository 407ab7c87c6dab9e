// A save of the show's keys (an editor's SAVE, a recording's F12) never replaces a file the show
// reads as something else: the script itself, its music, pictures, skins, shaders, models. The
// target is compared with each by the file it is (device and inode) and by the path it resolves
// to, so another spelling or a link does not hide it.
#pragma once

#include <string>

namespace script {

// Why the keys must not be saved into `target` (a name in the show's folder, which is the
// current one), naming the file and what the show reads it as; empty when they may.
std::string keysTargetFault(const char* scriptFile, const std::string& target);

}  // namespace script
