/*
 * Checks a whole project script: it loads the XML, checks the sections directly under
 * <demoproject>, then runs the section checks in an order where each finds what earlier ones
 * recorded in a shared CheckedScript. The header and the 2D objects come first, the scene engine's
 * names next, then the effects, drawing order, keys, controls and tracks that refer to them, and
 * unused objects last, once every use is marked. Every problem goes into one CheckReport, which
 * writes lines or keeps them for a panel. The count of files checked is the script plus each named
 * file found readable.
 */
#include "checker/ScriptCheck.h"

#include <tinyxml.h>

#include <string>
#include <vector>

#include "checker/AttributeRules.h"
#include "checker/CheckReport.h"
#include "checker/CheckedScript.h"
#include "checker/Sections.h"
#include "checker/Vocabulary.h"
#include "xml/XmlFile.h"

namespace checker {

namespace {


// "show/demo.xml" gives "show", "demo.xml" gives ".", and "/demo.xml" gives "/".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The models the scene engine read for its check, among the files named.
void noteModels(const TiXmlElement* section, const CheckedScript& script) {
    // A null section checks nothing.
    for (const TiXmlElement* s = section ? section->FirstChildElement("scene") : nullptr; s;
         s = s->NextSiblingElement("scene"))
        for (const TiXmlElement* m = s->FirstChildElement("model"); m; m = m->NextSiblingElement("model"))
            if (const char* file = m->Attribute("file")) {
                std::string path;
                // Only the side effect matters: a readable model is added to named and so counted
                // among the files checked; its problems are not reported here.
                script.fileProblem(file, files::Kind::Model, path);
            }
}

// The script and the named files that are there to read.
int filesChecked(const CheckedScript& script) {
    // The 1 is the script itself.
    return 1 + int(script.named.size());
}

// Checks the script; returns how many files were checked.
int checkDocument(const char* path, CheckReport& report) {
    TiXmlDocument doc;
    std::string why;
    xml::Fault fault;
    if (!xml::loadFile(doc, path, &why, &fault)) {
        // A reason starting with "is " becomes "it is ..." so the message reads as a sentence.
        if (doc.ErrorId() == TiXmlBase::TIXML_ERROR_OPENING_FILE)
            report.error(0, "cannot open the script: %s%s", why.rfind("is ", 0) == 0 ? "it " : "", why.c_str());
        else
            report.error(fault.row, "%s (column %d)", fault.said("not well-formed XML: ").c_str(), fault.column);
        // When the script cannot be read, no section is checked and no file is counted.
        return 0;
    }
    const TiXmlElement* project = doc.FirstChildElement("demoproject");
    if (!project) {
        const TiXmlElement* root = doc.RootElement();
        report.error(root ? root->Row() : 1, "the script has no <demoproject> element");
        return 1;
    }
    std::vector<const char*> sections;
    for (const std::string& s : projectSections()) sections.push_back(s.c_str());
    // Any child not listed in kSections (Vocabulary.cpp) is reported, with the nearest section
    // name where one is near.
    checkChildren(*project, sections.data(), sections.size(), report);

    CheckedScript script;
    script.folder = folderOf(path);
    const TiXmlElement* header = project->FirstChildElement("engineDEMO");
    // Without a header the check goes on, so every other section is still reported.
    if (header) checkHeader(*header, script, report);
    else report.error(project->Row(), "<demoproject> has no <engineDEMO> element: the show refuses the script");

    if (const TiXmlElement* objects = project->FirstChildElement("engine2D")) checkObjects2D(*objects, script, report);
    else report.warning(project->Row(), "<demoproject> has no <engine2D> element: the show has no 2D objects");

    const TiXmlElement* scenes = project->FirstChildElement("engine3D");
    // Called even when there is no engine3D section, with the project's line for messages that
    // belong to no line.
    checkScene3D(path, scenes ? scenes->Row() : project->Row(), script, report);
    noteModels(scenes, script);

    // Runs after the objects and the scene engine's names are recorded, since effects address
    // both.
    if (header) checkEffects(*header, script, report);
    checkDrawingOrder(*project, script, report);
    checkGreetings(*project, report);
    checkKeys(*project, script, report);
    checkControls(*project, script, report);
    checkTracks(*project, script, report);
    // Comes last, once every earlier check has marked the objects it uses.
    reportUnusedObjects(script, report);
    return filesChecked(script);
}

CheckCounts checkInto(const char* path, std::FILE* out, std::vector<Problem>* problems) {
    CheckReport report(path ? path : "", out);
    report.keepIn(problems);
    int files = 0;
    // A null or empty path gives one error and checks nothing.
    if (path && *path) files = checkDocument(path, report);
    else report.error(0, "no script named");
    return {report.errors(), report.warnings(), files};
}

}  // namespace

CheckCounts checkScriptFile(const char* path, std::FILE* out) { return checkInto(path, out, nullptr); }

CheckCounts checkScriptProblems(const char* path, std::vector<Problem>& problems) {
    problems.clear();
    // With no output, problems are only kept, not written.
    return checkInto(path, nullptr, &problems);
}

}  // namespace checker

// Warnings are written to out but left out of the returned count.
int checkScript(const char* path, std::FILE* out) { return checker::checkScriptFile(path, out).errors; }
