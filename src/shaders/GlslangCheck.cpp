/*
 * Checks a shader layer's file with glslang alone, with no display or GL context, at kGlslVersion
 * in the compatibility profile. compileOffline first refuses a file whose macros would expand past
 * the budget, then parses the assembled fragment source and turns glslang's log into messages that
 * name the file, counting errors and warnings. preprocessOffline gives the tests glslang's own
 * expansion of a text. Both go through glslangReady, which starts glslang on its first call.
 */
#include "shaders/GlslangCheck.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include "shaders/GlslVersion.h"
#include "shaders/MacroBudget.h"
#include "shaders/ShaderSource.h"

namespace shaders {

namespace {

// glslang's process-wide tables, made once and kept (the checker runs once a process).
bool glslangReady() {
    // A function-local static, so InitializeProcess runs on the first call only and later calls
    // reuse its result.
    static const bool ready = glslang::InitializeProcess();
    return ready;
}

bool compiles(EShLanguage stage, const std::string& source, std::string& log) {
    glslang::TShader shader(stage);
    const char* text = source.c_str();
    shader.setStrings(&text, 1);
    const bool ok = shader.parse(GetDefaultResources(), kGlslVersion, ECompatibilityProfile, false, false,
                                 EShMsgDefault);
    log = shader.getInfoLog();
    return ok;
}

}  // namespace

bool preprocessOffline(const std::string& text, std::string& out) {
    if (!glslangReady()) return false;
    glslang::TShader shader(EShLangFragment);
    const char* source = text.c_str();
    shader.setStrings(&source, 1);
    glslang::TShader::ForbidIncluder includer;
    return shader.preprocess(GetDefaultResources(), kGlslVersion, ECompatibilityProfile, false, false, EShMsgDefault,
                             &out, includer);
}

OfflineResult compileOffline(const std::string& fileText, const std::string& file) {
    OfflineResult result;
    if (!glslangReady()) {
        result.errors = 1;
        result.messages = file + ": error: the shader compiler (glslang) could not start\n";
        return result;
    }
    // The expansion check runs before glslang sees the text, so a file whose macros would blow up
    // is never handed to glslang's unbounded expansion.
    result.messages = expansionMessage(fileText, file);
    if (!result.messages.empty()) {
        result.errors = 1;
        return result;
    }
    std::string log;
    const bool ok = compiles(EShLangFragment, assembleFragment(fileText), log);
    fileMessages(log, file, result.messages, result.errors, result.warnings);
    // A failed parse whose log yielded no error line still counts one error, so a failure never
    // reports zero errors.
    if (!ok && result.errors == 0) {
        result.messages += file + ": error: the shader does not compile\n";
        ++result.errors;
    }
    return result;
}

}  // namespace shaders
