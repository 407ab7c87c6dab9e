// The shader objects of engine2D: each file compiled by glslang at the show's GLSL version (no
// display, no GL), its channels read as the show reads them, the pictures they name decoded.
#include <cstring>
#include <string>

#include "checker/AttributeRules.h"
#include "checker/Sections.h"
#include "engine/ZYL_DemoEngine.h"
#include "files/ShowFolder.h"
#include "shaders/ChannelSpec.h"
#include "shaders/ChannelTextures.h"
#include "shaders/GlslangCheck.h"

namespace checker {

namespace {

// Entry i is the attribute for channel i; shaders::kChannels fixes the count.
const char* const kChannelAttributes[shaders::kChannels] = {"channel0", "channel1", "channel2", "channel3"};

// A missing or unreadable file ends the check. Otherwise glslang's messages, with their error and
// warning counts, go straight into the report.
void checkShaderFile(const TiXmlElement& o, const char* name, const char* file, const CheckedScript& script,
                     CheckReport& report) {
    std::string path, text, error;
    const std::string problem = script.fileProblem(file, files::Kind::Text, path);
    if (!problem.empty()) {
        report.error(lineOf(o, "file"), "shader '%s': the file '%s' %s: the show goes on without it", name, file,
                     problem.c_str());
        return;
    }
    if (!files::readRegularFile(path, files::limitOf(files::Kind::Text).maxBytes, text, error)) {
        report.error(lineOf(o, "file"), "shader '%s': the file '%s' %s", name, file, error.c_str());
        return;
    }
    const shaders::OfflineResult result = shaders::compileOffline(text, file);
    report.addLines(result.messages, result.errors, result.warnings);
}

// Checks one picture a channel names: it must resolve, be readable within the picture size limit,
// and pass shaders::pictureProblem. The message for each failure says the channel is black.
void checkPicture(const TiXmlElement& o, const char* attribute, const std::string& file, const CheckedScript& script,
                  CheckReport& report) {
    std::string path, bytes, error;
    const std::string problem = script.fileProblem(file.c_str(), files::Kind::Picture, path);
    if (!problem.empty()) {
        report.error(lineOf(o, attribute), "the picture '%s' (%s) %s: the channel is black", file.c_str(), attribute,
                     problem.c_str());
        return;
    }
    if (!files::readRegularFile(path, files::limitOf(files::Kind::Picture).maxBytes, bytes, error)) {
        report.error(lineOf(o, attribute), "the picture '%s' (%s) %s", file.c_str(), attribute, error.c_str());
        return;
    }
    const std::string why = shaders::pictureProblem(bytes);
    if (!why.empty())
        report.error(lineOf(o, attribute), "the picture '%s' (%s) %s: the channel is black", file.c_str(), attribute,
                     why.c_str());
}

}  // namespace

// Called from checkObject with the carried z. A missing file ends the check. Otherwise the file
// and all four channels are checked, and the shader is recorded only when z lies within the skin
// slots.
void checkShaderObject(const TiXmlElement& o, const char* name, long z, CheckedScript& script, CheckReport& report) {
    const char* file = o.Attribute("file");
    if (!file || !*file) {
        report.error(o.Row(), "shader '%s' names no file: the show skips it", name);
        return;
    }
    checkShaderFile(o, name, file, script, report);
    for (const char* attribute : kChannelAttributes) {
        shaders::ChannelSpec spec;
        std::string error;
        // Channels that fail to parse are reported here. Only picture channels are checked further
        // now; layer channels wait for checkShaderChannelNames.
        if (!shaders::parseChannel(o.Attribute(attribute), spec, error))
            report.error(lineOf(o, attribute), "shader '%s': %s: %s: the channel is black", name, attribute,
                         error.c_str());
        else if (spec.kind == shaders::ChannelKind::Picture)
            checkPicture(o, attribute, spec.name, script, report);
    }
    // Recording the shader lets other shaders' channels, and tracks, find it by name.
    if (z >= 0 && z < SKIN_COUNT) script.objects.push_back({name, Target::Shader, int(z), o.Row(), false});
}

// Runs after every object is recorded, so a channel may name a layer or shader that comes later in
// the section. Channels that fail to parse were reported in checkShaderObject and are skipped
// here.
void checkShaderChannelNames(const TiXmlElement& section, const CheckedScript& script, CheckReport& report) {
    for (const TiXmlElement* o = section.FirstChildElement("object"); o; o = o->NextSiblingElement("object")) {
        const char* cls = o->Attribute("class");
        if (!cls || std::strcmp(cls, "shader") != 0) continue;
        for (const char* attribute : kChannelAttributes) {
            shaders::ChannelSpec spec;
            std::string error;
            if (!shaders::parseChannel(o->Attribute(attribute), spec, error) ||
                spec.kind != shaders::ChannelKind::Layer)
                continue;
            bool found = false;
            // Any layer or shader with the name matches, including the shader that names it.
            for (const Object2D& other : script.objects)
                if ((other.kind == Target::Layer || other.kind == Target::Shader) && other.name == spec.name)
                    found = true;
            if (!found)
                report.error(lineOf(*o, attribute), "no layer or shader of the script is called '%s': the channel is black",
                             spec.name.c_str());
        }
    }
}

}  // namespace checker
