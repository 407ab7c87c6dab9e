#include "shaders/MacroBudget.h"

#include "shaders/ShaderSource.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace shaders {

namespace {

// Macro uses nested deeper than this are refused: no real shader comes near, and the simulation
// recurses once a level.
constexpr int kMaxNesting = 256;

enum class Kind : uint8_t { Name, Open, Close, Comma, Hash, Paste, Other };

struct Token {
    Kind kind = Kind::Other;
    bool lineStart = false;     // first of its line (after joined lines): a '#' there is a directive
    bool spaceBefore = false;
    int line = 1;
    std::string_view text;
};

bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The text with its backslash-newlines joined (as the preprocessor joins them, comments too),
// and the file's line of each byte.
struct Joined {
    std::string text;
    std::vector<int> lines;
};

Joined joined(const std::string& in) {
    Joined j;
    j.text.reserve(in.size());
    j.lines.reserve(in.size());
    int line = 1;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 1 < in.size() && in[i + 1] == '\n') {
            ++i, ++line;
            continue;
        }
        if (in[i] == '\\' && i + 2 < in.size() && in[i + 1] == '\r' && in[i + 2] == '\n') {
            i += 2, ++line;
            continue;
        }
        j.text += in[i];
        j.lines.push_back(line);
        if (in[i] == '\n') ++line;
    }
    return j;
}

std::vector<Token> tokenize(const Joined& j) {
    std::vector<Token> out;
    const std::string& s = j.text;
    bool lineStart = true, space = true;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            lineStart = space = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            ++i;
        } else if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n') ++i;
            space = true;
        } else if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            i = end == std::string::npos ? s.size() : end + 2;
            space = true;
        } else {
            Token t;
            t.lineStart = lineStart;
            t.spaceBefore = space;
            t.line = j.lines[i];
            const size_t from = i;
            if (nameStart(c)) {
                t.kind = Kind::Name;
                while (i < s.size() && nameChar(s[i])) ++i;
            } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                       (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
                ++i;
                while (i < s.size() && (nameChar(s[i]) || s[i] == '.' ||
                                        ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E'))))
                    ++i;
            } else if (s.compare(i, 2, "##") == 0) {
                t.kind = Kind::Paste;
                i += 2;
            } else {
                t.kind = c == '(' ? Kind::Open : c == ')' ? Kind::Close : c == ',' ? Kind::Comma
                       : c == '#' ? Kind::Hash : Kind::Other;
                ++i;   // operators of two or three characters count as more tokens: more, never less
            }
            t.text = std::string_view(s).substr(from, i - from);
            out.push_back(t);
            lineStart = space = false;
        }
    }
    return out;
}

struct Macro {
    bool function = false;
    std::vector<std::string_view> params;
    size_t bodyBegin = 0, bodyEnd = 0;   // in the token list
};

struct Entry {
    std::vector<Macro> definitions;   // every one the file makes: #if, #else and #undef are not followed
    int active = 0;                   // being expanded: a use inside its own expansion is a plain name
};

// A token range: the file's own, a macro's body or an argument.
struct Range {
    const Token* tokens;
    size_t begin, end;
};

struct Argument {
    std::string_view name;
    size_t cost;     // expanded
    Range raw;       // as written (what ## joins)
    const std::vector<Argument>* outer;   // the caller's own arguments, which `raw` may name
};

enum class Place { Text, Condition, Body };

class Simulation {
public:
    Simulation(const std::vector<Token>& tokens, size_t budget)
        : tokens_(tokens), over_(budget + 1), workLeft_(4 * budget + 1000) {}

    void define(size_t at, size_t end);   // at: the macro's name
    // Once every definition is in: what a name made by ## may cost, reckoned with no macro
    // being expanded (a use inside one would count fewer).
    void settle();

    // The tokens a range expands to, at most over_ (past the budget, or too much work).
    size_t cost(const Range& r, Place place, const std::vector<Argument>* args, int depth);
    size_t over() const { return over_; }
    // One use in the file's text or a condition: what it expands to; moves `i` past it.
    size_t step(const Range& r, size_t& i, Place place) { return use(r, i, place, nullptr, 0); }

private:
    size_t add(size_t a, size_t b) const { return std::min(over_, a + b); }
    size_t use(const Range& r, size_t& i, Place place, const std::vector<Argument>* args, int depth);
    size_t call(const Range& r, size_t& i, Entry& e, Place place, const std::vector<Argument>* args, int depth);
    size_t paste(const Range& r, size_t i, const std::vector<Argument>* args, int depth);

    const std::vector<Token>& tokens_;
    std::unordered_map<std::string_view, Entry> macros_;
    bool functions_ = false;
    size_t over_;
    size_t workLeft_;   // tokens looked at: the simulation's own work is bounded too
    size_t largestPasted_ = 0;
    size_t leftUnexpanded_ = 0;   // names met inside their own expansion
};

void Simulation::define(size_t at, size_t end) {
    Macro m;
    size_t i = at + 1;
    if (i < end && tokens_[i].kind == Kind::Open && !tokens_[i].spaceBefore) {
        m.function = functions_ = true;
        for (++i; i < end && tokens_[i].kind != Kind::Close; ++i)
            if (tokens_[i].kind == Kind::Name) m.params.push_back(tokens_[i].text);
        ++i;
    }
    m.bodyBegin = std::min(i, end);
    m.bodyEnd = end;
    macros_[tokens_[at].text].definitions.push_back(std::move(m));
}

// A name made by ## may be any object-like macro: it counts as the largest.
void Simulation::settle() {
    const auto pastes = [this](const Macro& m) {
        for (size_t i = m.bodyBegin; i < m.bodyEnd; ++i)
            if (tokens_[i].kind == Kind::Paste) return true;
        return false;
    };
    bool any = false;
    for (const auto& [name, e] : macros_)
        for (const Macro& m : e.definitions) any = any || pastes(m);
    if (!any) return;
    const size_t workBefore = workLeft_;   // its own allowance, as large as the uses'
    for (auto& [name, e] : macros_)
        for (const Macro& m : e.definitions) {
            if (m.function) continue;
            ++e.active;
            largestPasted_ = std::max(largestPasted_, cost({tokens_.data(), m.bodyBegin, m.bodyEnd}, Place::Body, nullptr, 1));
            --e.active;
        }
    workLeft_ = workBefore;
}

// The spelling a token gives to ##: its own, or a parameter's argument of one token (or none);
// false for more.
bool spelling(const Token& t, const std::vector<Argument>* args, std::string& out) {
    if (args)
        for (const Argument& a : *args)
            if (a.name == t.text) {
                if (a.raw.end - a.raw.begin > 1) return false;
                return a.raw.end == a.raw.begin || spelling(a.raw.tokens[a.raw.begin], a.outer, out);
            }
    out += t.text;
    return true;
}

// The ## at i - 1 joining the tokens on either side: the macro the joined name is, when it is
// one; anything (the largest macro, or the whole budget when a call may follow) when the name
// cannot be told here.
size_t Simulation::paste(const Range& r, size_t i, const std::vector<Argument>* args, int depth) {
    const bool mayBeCalled = i + 1 >= r.end || r.tokens[i + 1].kind == Kind::Open;
    std::string name;
    const bool known = i >= 2 && i < r.end && r.tokens[i - 2].kind != Kind::Paste &&
                       (i + 1 >= r.end || r.tokens[i + 1].kind != Kind::Paste) &&
                       spelling(r.tokens[i - 2], args, name) && spelling(r.tokens[i], args, name);
    if (!known) return functions_ && mayBeCalled ? over_ : add(largestPasted_, 1);
    auto found = macros_.find(name);
    if (found == macros_.end() || found->second.active > 0) return 1;
    size_t most = 1;
    for (const Macro& m : found->second.definitions) {
        if (m.function) {
            if (mayBeCalled) return over_;
            continue;
        }
        ++found->second.active;
        most = std::max(most, add(1, cost({tokens_.data(), m.bodyBegin, m.bodyEnd}, Place::Body, nullptr, depth + 1)));
        --found->second.active;
    }
    return most;
}

size_t Simulation::cost(const Range& r, Place place, const std::vector<Argument>* args, int depth) {
    if (depth > kMaxNesting) return over_;
    size_t total = 0;
    for (size_t i = r.begin; i < r.end && total < over_;) total = add(total, use(r, i, place, args, depth));
    return total;
}

// The tokens the use at `i` expands to; moves `i` past it (and past a call's arguments).
size_t Simulation::use(const Range& r, size_t& i, Place place, const std::vector<Argument>* args, int depth) {
    if (workLeft_ == 0) return over_;
    --workLeft_;
    const Token& t = r.tokens[i++];
    if (t.kind == Kind::Paste) return place == Place::Body ? paste(r, i, args, depth) : 1;
    if (t.kind != Kind::Name) return 1;
    if (args)
        for (const Argument& a : *args)
            if (a.name == t.text) return std::max<size_t>(a.cost, 1);
    if (place == Place::Condition && t.text == "defined") {   // its operand is not expanded
        if (i < r.end && r.tokens[i].kind == Kind::Open) i = std::min(r.end, i + 3);
        else if (i < r.end) ++i;
        return 1;
    }
    auto found = macros_.find(t.text);
    if (found == macros_.end()) return 1;
    if (found->second.active > 0) {
        ++leftUnexpanded_;
        return 1;
    }
    Entry& e = found->second;
    const bool called = i < r.end && r.tokens[i].kind == Kind::Open;
    size_t most = 1;
    for (const Macro& m : e.definitions) {
        if (m.function) continue;
        ++e.active;
        most = std::max(most, add(1, cost({tokens_.data(), m.bodyBegin, m.bodyEnd}, Place::Body, nullptr, depth + 1)));
        --e.active;
    }
    const bool function = std::any_of(e.definitions.begin(), e.definitions.end(), [](const Macro& m) { return m.function; });
    if (!function) return most;
    // A function-like name without its arguments is a plain name in the file's text; in a body
    // or an argument, what follows the substitution may call it with anything.
    if (!called) return place == Place::Body ? over_ : most;
    return std::max(most, call(r, i, e, place, args, depth));
}

// A call: the arguments (each expanded first, in the caller's terms), then each definition's body
// with them; counts the arguments and the '(', ',' and ')' as they stand as well (for a body that
// ignores them, a name defined only later, an object-like definition after which they stay).
size_t Simulation::call(const Range& r, size_t& i, Entry& e, Place place, const std::vector<Argument>* args,
                        int depth) {
    std::vector<size_t> costs;
    std::vector<Range> raws;
    size_t level = 0, from = i + 1, all = 1;   // the '('
    size_t j = i;
    for (; j < r.end; ++j) {
        if (workLeft_ == 0) return over_;
        --workLeft_;
        const Kind k = r.tokens[j].kind;
        if (k == Kind::Open) {
            ++level;
        } else if (k == Kind::Close || (k == Kind::Comma && level == 1)) {
            if (k == Kind::Close && --level > 0) continue;
            raws.push_back({r.tokens, from, j});
            // glslang expands again, in the body, a name its argument left as it was (being
            // expanded then): what that comes to is not followed here.
            const size_t before = leftUnexpanded_;
            costs.push_back(cost(raws.back(), Place::Body, args, depth + 1));
            if (leftUnexpanded_ != before) return over_;
            all = add(all, add(costs.back(), 1));   // and its ',' or ')'
            from = j + 1;
            if (k == Kind::Close) break;
        }
    }
    // Arguments that run on past a body may be anything; in the file's text the call is unclosed
    // (the compiler's error), and its tokens were counted above.
    if (j >= r.end) {
        if (place == Place::Body) return over_;
        i = j;
        return add(all, 1);
    }
    i = j + 1;
    size_t most = 1;
    for (const Macro& m : e.definitions) {
        if (!m.function) continue;
        std::vector<Argument> bound;
        for (size_t p = 0; p < m.params.size(); ++p)
            bound.push_back({m.params[p], p < costs.size() ? costs[p] : 0,
                             p < raws.size() ? raws[p] : Range{r.tokens, 0, 0}, args});
        ++e.active;
        most = std::max(most, add(1, cost({tokens_.data(), m.bodyBegin, m.bodyEnd}, Place::Body, &bound, depth + 1)));
        --e.active;
    }
    return add(most, all);
}

}  // namespace

ExpansionCheck checkExpansion(const std::string& text, const std::string& after, size_t budget) {
    int lastLine = text.empty() || text.back() != '\n' ? 1 : 0;
    for (char c : text) lastLine += c == '\n';
    const Joined j = joined(text + "\n" + after);
    const std::vector<Token> tokens = tokenize(j);
    Simulation sim(tokens, budget);

    // The directives first: every definition, wherever it is.
    std::vector<Token> fileText;   // the tokens outside directives, in order, as the compiler reads them
    std::vector<std::pair<size_t, size_t>> conditions;
    for (size_t i = 0; i < tokens.size();) {
        if (!(tokens[i].lineStart && tokens[i].kind == Kind::Hash)) {
            fileText.push_back(tokens[i++]);
            continue;
        }
        size_t end = i + 1;
        while (end < tokens.size() && !tokens[end].lineStart) ++end;
        const std::string_view directive = i + 1 < end ? tokens[i + 1].text : std::string_view();
        if (directive == "define" && i + 2 < end && tokens[i + 2].kind == Kind::Name) sim.define(i + 2, end);
        else if (directive == "if" || directive == "elif" || directive == "line" || directive == "pragma")
            conditions.push_back({i + 2, end});
        i = end;
    }

    sim.settle();
    // Each use in turn, so the refusal names the line of the one that goes past the budget.
    ExpansionCheck result;
    size_t total = 0;
    const auto count = [&](const Token* base, size_t from, size_t end, Place place) {
        for (size_t i = from; i < end && result.ok;) {
            const int line = base[i].line;
            total = std::min(sim.over(), total + sim.step({base, from, end}, i, place));
            if (total >= sim.over()) {
                result.ok = false;
                result.line = std::min(line, lastLine);
            }
        }
    };
    for (const auto& [from, end] : conditions) count(tokens.data(), from, end, Place::Condition);
    count(fileText.data(), 0, fileText.size(), Place::Text);
    return result;
}

std::string expansionMessage(const std::string& fileText, const std::string& file) {
    // The program's main calls mainImage after the file: a macro of that name expands there too.
    const ExpansionCheck c = checkExpansion(fileText, hasOwnMain(fileText) ? "" : "mainImage(c, f)");
    if (c.ok) return {};
    return file + ":" + std::to_string(c.line) + ": error: its macros expand to more than " +
           std::to_string(kMaxExpandedTokens) + " tokens (or nest deeper than " + std::to_string(kMaxNesting) +
           "): the shader is not compiled\n";
}

}  // namespace shaders
