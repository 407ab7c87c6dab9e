// Live direction of the show from the keyboard: the built-in key table (engine/keys/BuiltInKeys.h)
// or, in its place but for Home and F9, a script's own key map (engine/keys/KeyMap.h).
#include <string>

#include "engine/keys/BuiltInKeys.h"
#include "engine/keys/KeyMap.h"
#include "engine/script/ScriptCopy.h"
#include "engine/ZYL_DemoEngine.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "scene3d/zylEngine.h"

namespace {

bool matches(KeyMod m, bool down) { return m == KeyMod::Any || (m == KeyMod::Down) == down; }

}  // namespace

void DemoEngine::restartShow() {
    // The timeline is read again (an author may have saved it since), once and checked: a broken
    // or half-saved script keeps the timeline the show has, and the show still starts over.
    script::Copy copy;
    std::string error;
    const bool read = script::readCopy(scriptFile, copy, error);
    if (!read) platform::warn("restart", "%s; the timeline stays as it was", error.c_str());
    stopMusic();
    platform::waitResponsive(1000);
    if (read) loadEffectList(copy.doc);
    startMusic(0);   // positions the show at its start time
}

void DemoEngine::handleKeys(const bool* keys, const bool* pressed) {
    if (!interactive || !keys) return;
    const bool shift = keys[platform::VK_SHIFT];
    const bool ctrl = keys[platform::VK_CONTROL];

    const bool scriptKeys = keyMap.present;
    for (int i = 0; i < kBuiltInKeyCount; ++i) {
        const BuiltInKey& row = kBuiltInKeys[i];
        if (scriptKeys && !row.action->keptBesideAKeyMap) continue;
        if (!keys[row.key] || !matches(row.shift, shift) || !matches(row.ctrl, ctrl)) continue;
        if (row.action->once && (pressed ? !pressed[row.key] : keysBefore[row.key])) continue;
        row.action->act(*this, row);
    }
    // The script's rows: modifiers exactly as named; switches once a press.
    for (int i = 0; scriptKeys && i < keyMap.count; ++i) {
        const ScriptKey& row = keyMap.rows[i];
        const KeyAction& action = kKeyActions[row.action];
        if (!keys[row.key] || row.shift != shift || row.ctrl != ctrl) continue;
        if (!action.repeats && (pressed ? !pressed[row.key] : keysBefore[row.key])) continue;
        action.act(*this, row);
    }
    for (int k = 0; k < 256; ++k) keysBefore[k] = keys[k];
}
