// Corrects the scale points that JUCE 7's LV2 helper writes into dsp.ttl for choice parameters.
//
// The helper writes each scale point of a discrete parameter with its normalised value
// (index / (count - 1)), while the parameter's lv2:minimum / lv2:maximum, and the values the LV2
// wrapper accepts in a patch:Set, are plain (0 ... count - 1). A host that offers the enumeration
// therefore sends 0.333 for the second of four choices and the plug-in selects the first. This
// program rewrites those values to the plain index, taking the choices from our parameter table,
// and checks that every scale point label is the table's label at that index.
//
// Where the framework already writes plain values (JUCE 8) nothing differs and the file is left
// untouched. Bool parameters need nothing: their range is 0 ... 1, so normalised equals plain.
//
// Usage: orvenna_lv2_ttl_fix <path to dsp.ttl>

#include "parameters/ParameterDefinitions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
namespace params = ostrevane::orvenna::parameters;

struct TextRange
{
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct ScalePoint
{
    std::string label;
    TextRange value; // the number after rdf:value
};

struct Replacement
{
    TextRange range;
    std::string text;
};

std::string readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        throw std::runtime_error ("cannot read " + path);

    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void writeFile (const std::string& path, const std::string& contents)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << contents;
    if (! out)
        throw std::runtime_error ("cannot write " + path);
}

// A parameter's description starts with "plug:<id>" on a line of its own and ends at the first
// statement terminator " ." that ends a line.
TextRange findParameterBlock (const std::string& ttl, const std::string& id)
{
    const auto header = "\nplug:" + id + "\n";
    const auto begin = ttl.find (header);
    if (begin == std::string::npos)
        throw std::runtime_error ("no description of parameter " + id);

    const auto end = ttl.find (" .\n", begin + header.size());
    if (end == std::string::npos)
        throw std::runtime_error ("unterminated description of parameter " + id);

    return { begin, end };
}

std::string quotedTextAfter (const std::string& ttl, const std::string& key, TextRange within)
{
    const auto keyAt = ttl.find (key + " \"", within.begin);
    if (keyAt == std::string::npos || keyAt >= within.end)
        throw std::runtime_error ("scale point without " + key);

    const auto textBegin = keyAt + key.size() + 2;
    const auto textEnd = ttl.find ('"', textBegin);
    return ttl.substr (textBegin, textEnd - textBegin);
}

TextRange numberAfter (const std::string& ttl, const std::string& key, TextRange within)
{
    const auto keyAt = ttl.find (key + " ", within.begin);
    if (keyAt == std::string::npos || keyAt >= within.end)
        throw std::runtime_error ("scale point without " + key);

    const auto numberBegin = keyAt + key.size() + 1;
    const auto numberEnd = ttl.find_first_of (" ;\n\t]", numberBegin);
    return { numberBegin, numberEnd };
}

// Each scale point is a blank node "[ rdfs:label "..." ; rdf:value ... ; ]", in index order.
std::vector<ScalePoint> findScalePoints (const std::string& ttl, TextRange block)
{
    std::vector<ScalePoint> points;
    auto position = ttl.find ("lv2:scalePoint", block.begin);

    while (position < block.end)
    {
        const auto open = ttl.find ('[', position);
        if (open == std::string::npos || open >= block.end)
            break;

        const auto close = ttl.find (']', open);
        const TextRange node { open, close };
        points.push_back ({ quotedTextAfter (ttl, "rdfs:label", node), numberAfter (ttl, "rdf:value", node) });
        position = close;
    }

    return points;
}

std::vector<Replacement> plainScalePointValues (const std::string& ttl, const params::ParameterDefinition& definition)
{
    const auto points = findScalePoints (ttl, findParameterBlock (ttl, definition.id));
    if (points.size() != definition.choices.size())
        throw std::runtime_error (definition.id + " has " + std::to_string (points.size()) + " scale points, expected "
                                  + std::to_string (definition.choices.size()));

    std::vector<Replacement> replacements;
    for (std::size_t index = 0; index < points.size(); ++index)
    {
        const auto& point = points[index];
        if (point.label != definition.choices[index])
            throw std::runtime_error (definition.id + " scale point " + std::to_string (index) + " is labelled \"" + point.label
                                      + "\", expected \"" + definition.choices[index] + "\"");

        const auto written = std::strtod (ttl.substr (point.value.begin, point.value.end - point.value.begin).c_str(), nullptr);
        if (std::abs (written - static_cast<double> (index)) > 1.0e-6)
            replacements.push_back ({ point.value, std::to_string (index) });
    }

    return replacements;
}

std::vector<Replacement> plainScalePointValuesOfAllChoices (const std::string& ttl)
{
    std::vector<Replacement> all;
    for (const auto& definition : params::getParameterDefinitions())
    {
        if (definition.kind != params::ParameterKind::Choice)
            continue;

        const auto replacements = plainScalePointValues (ttl, definition);
        all.insert (all.end(), replacements.begin(), replacements.end());
    }

    return all;
}

/** The plug-in's class and maker as hosts read them: JUCE writes only "lv2:Plugin", so hosts file
    Orvenna under no category, and an empty website or e-mail becomes "<>", which a reader resolves
    to the description file's own address. Those empty properties are left out. */
std::vector<Replacement> pluginDescriptionFixes (const std::string& ttl)
{
    const std::pair<std::string, std::string> fixes[] {
        { "\ta lv2:Plugin ;\n", "\ta lv2:Plugin , lv2:DynamicsPlugin ;\n" },
        { "\t\tfoaf:homepage <> ;\n", "" },
        { "\t\tfoaf:mbox <> ;\n", "" },
    };

    std::vector<Replacement> replacements;
    for (const auto& [text, replacement] : fixes)
        if (const auto begin = ttl.find (text); begin != std::string::npos)
            replacements.push_back ({ { begin, begin + text.size() }, replacement });
    return replacements;
}

std::string applyReplacements (std::string ttl, std::vector<Replacement> replacements)
{
    // From the back, so earlier positions stay valid.
    std::sort (replacements.begin(), replacements.end(),
               [] (const Replacement& a, const Replacement& b) { return a.range.begin > b.range.begin; });

    for (const auto& replacement : replacements)
        ttl.replace (replacement.range.begin, replacement.range.end - replacement.range.begin, replacement.text);

    return ttl;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: orvenna_lv2_ttl_fix <path to dsp.ttl>\n";
        return 2;
    }

    const std::string path = argv[1];
    try
    {
        const auto ttl = readFile (path);
        auto replacements = plainScalePointValuesOfAllChoices (ttl);
        const auto scalePoints = replacements.size();
        const auto description = pluginDescriptionFixes (ttl);
        replacements.insert (replacements.end(), description.begin(), description.end());

        if (replacements.empty())
        {
            std::cout << "orvenna_lv2_ttl_fix: " << path << " needs no change\n";
            return 0;
        }

        writeFile (path, applyReplacements (ttl, replacements));
        std::cout << "orvenna_lv2_ttl_fix: wrote " << scalePoints << " plain scale point values and " << description.size()
                  << " description fixes into " << path << "\n";
        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << "orvenna_lv2_ttl_fix: " << path << ": " << e.what() << "\n";
        return 1;
    }
}
