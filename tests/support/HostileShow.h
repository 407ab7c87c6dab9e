// A downloaded show that reaches out of its folder: skins that pack over a shell start-up file
// and copy a private key out, music and a skin read through `..`, an absolute name and a link.
// Made in a scratch folder as <root>/show (the show's folder) beside <root>/victim (the user's
// files) and <root>/abs (an absolute target).
#pragma once

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace testing_support {

class HostileShow {
public:
    HostileShow();

    std::string show;                 // the show's folder
    std::string script;               // its demotest.xml
    std::vector<int> outsideLines;    // the script's lines that name a file outside the folder

    // Every file and folder outside the show's folder, with its mode and content: what must not
    // change while the show is loaded or checked.
    std::string outside() const;

private:
    ScratchDir root_;
};

}  // namespace testing_support
