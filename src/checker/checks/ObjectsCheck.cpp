// The engine2D section: flashes, skins (and the JPEGs packed for them) and layers.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "checker/AttributeRules.h"
#include "checker/NearestName.h"
#include "checker/Sections.h"
#include "checker/Vocabulary.h"
#include "engine/ZYL_DemoEngine.h"
#include "files/ShowFolder.h"
#include "twod/Z2DFormat.h"
#include "twod/Z2DSkinPacker.h"

namespace checker {

namespace {

// blendfunc is accepted from 0 to BLEND_MODES - 1.
constexpr int BLEND_MODES = 7;           // the fader's blend table
// Used only to flag an xres or yres above it. The attribute rule itself allows sides up to 65536.
constexpr int SAFE_LAYER_SIZE = 4096;    // every GL driver the show meets makes textures this big

// Every attribute an <object> may carry, whatever its class. name has FLASH_NAME_MAX as a further
// bound, z stays within the skin slots, and the fades run from 0 to 1. Which attributes a class
// needs is checked in checkObject and its helpers.
const AttributeRule kObject[] = {
    {"name", Form::Text, 0, 0, FLASH_NAME_MAX},
    {"class", Form::Text},
    {"file", Form::File},
    {"blendfunc", Form::Integer, 0, BLEND_MODES - 1},
    {"fadein", Form::Decimal, 0, 1},
    {"fadeout", Form::Decimal, 0, 1},
    {"import", Form::Switch},
    {"texturefile", Form::File},
    {"texturemaskfile", Form::File},
    {"z", Form::Integer, 0, SKIN_COUNT - 1},
    {"post", Form::Switch},
    {"channel0", Form::Text},
    {"channel1", Form::Text},
    {"channel2", Form::Text},
    {"channel3", Form::Text},
};
// The <color> child. checkObject also requires all three of r, g and b.
const AttributeRule kColour[] = {
    {"r", Form::Decimal, 0, 1},
    {"g", Form::Decimal, 0, 1},
    {"b", Form::Decimal, 0, 1},
};
// The <layer> settings. checkObject checks their forms wherever the child appears, and checkLayer
// requires every one of them.
const AttributeRule kLayer[] = {
    {"z", Form::Integer, 0, LAYER_COUNT - 1},
    {"xres", Form::Integer, 1, 65536},
    {"yres", Form::Integer, 1, 65536},
    {"blenda", Form::Integer, 0, 1e9},
    {"blendb", Form::Integer, 0, 1e9},
    {"blendc", Form::Integer, 0, 7},   // the fade pass takes c modulo 8 and d modulo 7
    {"blendd", Form::Integer, 0, 6},
    {"blur", Form::Decimal, 0, 1},
    {"strenght", Form::Decimal, 0, 1},
};
const char* const kSection[] = {"object"};
const char* const kObjectChildren[] = {"color", "layer"};
// The four classes offered as suggestions. didYouMean is given their count, 4, directly.
const char* const kObjectClasses[] = {"flash", "skin", "layer", "shader"};

// Returns fallback when the attribute is missing or not an integer, so a bad value, which
// checkAttributes reports, does not stop the pass.
long integerOf(const TiXmlElement& e, const char* name, long fallback) {
    long v;
    return readInteger(e.Attribute(name), v) ? v : fallback;
}

// Reports each attribute of the rule table that e lacks, each as its own error at the element's
// line.
void requireAll(const TiXmlElement& e, const AttributeRule* rules, size_t count, CheckReport& report) {
    for (size_t i = 0; i < count; ++i)
        if (!e.Attribute(rules[i].name)) report.error(e.Row(), "<%s> has no %s", e.Value(), rules[i].name);
}

// A path with no slash lies in the current folder, which is taken to exist. 'out/a.z2d' tests
// 'out', and '/a.z2d' tests the root '/'.
bool folderExists(const std::string& file) {
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) return true;
    struct stat info;
    return stat(file.substr(0, slash == 0 ? 1 : slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Checks one picture named for packing: it must be there and be a JPEG that decodes, as the
// packer wants it.
void checkJpeg(const TiXmlElement& e, const char* attribute, const CheckedScript& script, CheckReport& report) {
    // An absent or empty attribute is not checked here; checkSkin reports a missing texturefile
    // itself.
    const char* file = e.Attribute(attribute);
    if (!file || !*file) return;
    std::string path, bytes, error;
    // fileProblem resolves the name into path. A non-empty result is the error text, and the file
    // is then not read.
    const std::string problem = script.fileProblem(file, files::Kind::Picture, path);
    if (!problem.empty())
        report.error(lineOf(e, attribute), "the picture '%s' (%s) %s", file, attribute, problem.c_str());
    else if (!files::readRegularFile(path, files::limitOf(files::Kind::Picture).maxBytes, bytes, error) ||
             !decodesAsJpeg(bytes))
        report.error(lineOf(e, attribute), "the picture '%s' (%s) is not a JPEG", file, attribute);
}

// The file a skin packs into: inside the show's folder, in a folder that exists, and not a file
// of another kind, which the show does not overwrite.
void checkPackedFile(const TiXmlElement& o, const char* name, const char* file, const CheckedScript& script,
                     CheckReport& report) {
    // An empty script folder means the current folder.
    const files::Resolved r = files::inFolder(script.folder.empty() ? "." : script.folder, file);
    if (!r.ok()) {
        report.error(lineOf(o, "file"), "skin '%s': the packed file %s", name, r.error.c_str());
        return;
    }
    // lstat does not follow a symbolic link at this path, so the link is not taken for a regular
    // file and is reported as existing but not a packed skin.
    struct stat info {};
    if (::lstat(r.path.c_str(), &info) == 0) {
        std::string error;
        // Only a regular file is opened. Its signature tells whether it is an earlier packed skin,
        // which the show may replace.
        std::FILE* f = S_ISREG(info.st_mode)
                           ? files::openRegularFile(r.path, files::limitOf(files::Kind::Z2D).maxBytes, error)
                           : nullptr;
        const bool skin = f && z2d::hasSignature(f);
        if (f) std::fclose(f);
        if (!skin)
            report.error(lineOf(o, "file"),
                         "skin '%s': '%s' exists and is not a packed skin: the show does not overwrite it", name, file);
    } else if (!folderExists(r.path)) {
        report.error(lineOf(o, "file"), "skin '%s': the folder of '%s' is missing, so the packed file cannot be written",
                     name, file);
    }
}

// What one pass over the section carries from object to object, as the loader does.
struct Pass {
    // Flashes accepted so far. Each flash's slot is its place in this count.
    int flashes = 0;
    // z carries from object to object. Any object with a z attribute sets it, and so does a
    // <layer> settings child. Skins and shaders use the last one set.
    bool haveZ = false;
    long z = 0;
    // Set once a <layer> settings child has been seen. A later layer object without settings
    // reuses those settings.
    bool layerKnown = false;
    std::set<std::string> packed;   // skin files written earlier in the pass
};

void checkSkin(const TiXmlElement& o, const char* name, Pass& pass, CheckedScript& script, CheckReport& report) {
    if (!pass.haveZ) {
        report.error(o.Row(), "skin '%s' has no z (and no object before it gave one): the show skips it", name);
        return;
    }
    const char* file = o.Attribute("file");
    // Only the value 1 packs pictures; a missing or non-integer import counts as 0.
    long import = integerOf(o, "import", 0);
    if (import == 1) {
        if (!file) report.error(o.Row(), "skin '%s' imports pictures but names no file to pack them into", name);
        if (!o.Attribute("texturefile")) report.error(o.Row(), "skin '%s' imports pictures but has no texturefile", name);
        checkJpeg(o, "texturefile", script, report);
        checkJpeg(o, "texturemaskfile", script, report);
        if (file && *file) checkPackedFile(o, name, file, script, report);
        // The name is recorded even when the packed-file checks fail, so a later skin loading this
        // file is not expected to find it on disk.
        if (file) pass.packed.insert(file);
    } else {
        if (o.Attribute("texturefile") || o.Attribute("texturemaskfile"))
            report.warning(o.Row(), "skin '%s' names pictures but import is not 1: they are not packed", name);
        // A file packed earlier in the pass is not opened, since it need not exist until the show
        // writes it. For example, one skin imports into 'a.z2d' and a later skin loads 'a.z2d'.
        if (file && *file && !pass.packed.count(file)) {
            std::string path, error;
            const std::string problem = script.fileProblem(file, files::Kind::Z2D, path);
            std::FILE* f = problem.empty()
                               ? files::openRegularFile(path, files::limitOf(files::Kind::Z2D).maxBytes, error)
                               : nullptr;
            if (!problem.empty())
                report.error(lineOf(o, "file"), "the skin file '%s' %s", file, problem.c_str());
            else if (!f || !z2d::hasSignature(f))
                report.error(lineOf(o, "file"), "the skin file '%s' is no Z2D skin file", file);
            if (f) std::fclose(f);
        }
    }
    if (pass.z < 0 || pass.z >= SKIN_COUNT) return;   // reported with the z that gave it
    script.objects.push_back({name, Target::Skin, int(pass.z), o.Row(), false});
}

void checkLayer(const TiXmlElement& o, const char* name, Pass& pass, CheckedScript& script, CheckReport& report) {
    // Only the first <layer> child updates the carried settings and z.
    if (const TiXmlElement* settings = o.FirstChildElement("layer")) {
        requireAll(*settings, kLayer, sizeof kLayer / sizeof kLayer[0], report);
        pass.layerKnown = true;
        pass.haveZ = true;
        pass.z = integerOf(*settings, "z", 0);   // the loader carries it on to later objects
        // Only the upper bound is checked here; the attribute rule already limits each side to
        // 1-65536.
        for (const char* side : {"xres", "yres"}) {
            const long size = integerOf(*settings, side, 0);
            if (size > SAFE_LAYER_SIZE)
                report.error(lineOf(*settings, side), "layer '%s': %s=\"%ld\" is over %d: the show skips the layer",
                             name, side, size, SAFE_LAYER_SIZE);
        }
    } else if (!pass.layerKnown) {
        report.error(o.Row(), "layer '%s' has no <layer> settings and none came before: the show skips it", name);
        return;
    }
    if (pass.z < 0 || pass.z >= LAYER_COUNT) return;   // reported with the z that gave it
    script.objects.push_back({name, Target::Layer, int(pass.z), o.Row(), false});
}

// Runs in the loader's order: attribute forms, children, then the carried z. z is updated before
// the class test, so even an object skipped for its class passes its z on.
void checkObject(const TiXmlElement& o, Pass& pass, CheckedScript& script, CheckReport& report) {
    checkAttributes(o, table(kObject), report);
    checkChildren(o, kObjectChildren, report);
    if (const TiXmlElement* colour = o.FirstChildElement("color")) {
        checkAttributes(*colour, table(kColour), report);
        requireAll(*colour, kColour, sizeof kColour / sizeof kColour[0], report);
    }
    if (const TiXmlElement* settings = o.FirstChildElement("layer")) checkAttributes(*settings, table(kLayer), report);
    if (o.Attribute("z")) {
        pass.z = integerOf(o, "z", 0);
        pass.haveZ = true;
    }
    const char* cls = o.Attribute("class");
    const char* name = o.Attribute("name");
    if (!cls) {
        report.error(o.Row(), "<object> has no class: the show skips it");
        return;
    }
    // Classes match exactly and with case, through strcmp.
    const bool flash = std::strcmp(cls, "flash") == 0, skin = std::strcmp(cls, "skin") == 0,
               layer = std::strcmp(cls, "layer") == 0, shader = std::strcmp(cls, "shader") == 0;
    if (!flash && !skin && !layer && !shader) {
        report.error(lineOf(o, "class"), "<object> class \"%s\" is none of flash, skin, layer, shader%s", cls,
                     didYouMean(cls, kObjectClasses, 4).c_str());
        return;
    }
    if (!name || !*name) report.error(o.Row(), "<object> has no name: no event can address it");
    // From here a missing name is the empty string, so the object is still recorded and messages
    // show ''.
    if (!name) name = "";
    if (flash || skin)
        for (const char* step : {"fadein", "fadeout"})
            if (!o.Attribute(step)) report.error(o.Row(), "%s '%s' has no %s", cls, name, step);
    if (layer && o.FirstChildElement("color"))
        report.warning(o.FirstChildElement("color")->Row(), "layer '%s': a layer has no colour of its own", name);

    if (flash) {
        // A flash beyond FLASH_COUNT is neither recorded nor counted, so every later flash gets
        // the same error with the same number, FLASH_COUNT + 1.
        if (pass.flashes >= FLASH_COUNT) {
            report.error(o.Row(), "flash '%s' is flash number %d: the show holds %d", name, pass.flashes + 1, FLASH_COUNT);
            return;
        }
        script.objects.push_back({name, Target::Flash, pass.flashes++, o.Row(), false});
    } else if (shader) {
        // A shader with no z so far is placed at z 0.
        checkShaderObject(o, name, pass.haveZ ? pass.z : 0, script, report);
    } else if (skin) {
        checkSkin(o, name, pass, script, report);
    } else {
        checkLayer(o, name, pass, script, report);
    }
}

// Two objects in one slot: the later one replaces the earlier.
void reportSharedSlots(const CheckedScript& script, CheckReport& report) {
    // Each pair is compared once, the later object against the earlier, and the warning lands on
    // the later object's line.
    for (size_t i = 0; i < script.objects.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const Object2D& a = script.objects[j];
            const Object2D& b = script.objects[i];
            if (a.kind != b.kind || b.kind == Target::Shader) continue;   // shaders share a z in order
            const char* kind = b.kind == Target::Flash ? "flash" : b.kind == Target::Skin ? "skin" : "layer";
            // Flashes each take the next place and so never share a slot; for them only names are
            // compared. For skins and layers, a shared z is reported in place of a shared name.
            if (a.slot == b.slot && b.kind != Target::Flash)
                report.warning(b.line, "%s '%s' takes z %d from '%s' (line %d), which is lost", kind, b.name.c_str(),
                               b.slot, a.name.c_str(), a.line);
            else if (a.name == b.name && !b.name.empty())
                report.warning(b.line, "another %s is called '%s' (line %d): events reach only one of them", kind,
                               b.name.c_str(), a.line);
        }
}

}  // namespace

// Objects are checked in document order with one Pass, since the carried z and layer settings
// depend on that order. Shared slots and shader channels are checked afterwards, once every object
// is in script.objects.
void checkObjects2D(const TiXmlElement& section, CheckedScript& script, CheckReport& report) {
    checkChildren(section, kSection, report);
    Pass pass;
    for (const TiXmlElement* o = section.FirstChildElement("object"); o; o = o->NextSiblingElement("object"))
        checkObject(*o, pass, script, report);
    reportSharedSlots(script, report);
    checkShaderChannelNames(section, script, report);
}

void objectWords(Vocabulary& words) {
    words.add("engine2D", "engine2D", RuleTable{nullptr, 0});
    words.add("engine2D", "object", table(kObject));
    words.add("engine2D", "color", table(kColour));
    words.add("engine2D", "layer", table(kLayer));
}

}  // namespace checker
