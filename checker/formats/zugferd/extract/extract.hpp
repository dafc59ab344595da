#pragma once
// What a hybrid PDF yields: the embedded invoice's bytes and the ways the container
// disagrees with them. Nothing produces it yet; the front door and the receive
// decision already carry it through.

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace belvarn_formats::zugferd::extract {

// One way the container disagrees with its payload.
struct Divergence {
    // the XMP metadata declares another profile than the payload's BT-24
    struct Profile {
        std::string xmp;
        std::string payload;  // "<absent>" when the payload has no BT-24
    };
    struct Filename {
        std::string xmp;
        std::string actual;
    };
    struct Relationship {
        std::string found;    // the /AFRelationship name, without the slash
        std::string profile;  // Basic, En16931, Extended or XRechnung
    };
    struct NoXmp {};
    struct NotAssociated {};
    struct NotInEmbeddedFiles {};
    struct NoRelationship {};
    struct NotPdfA3 {
        std::optional<std::string> part;
    };
    std::variant<Profile, Filename, Relationship, NoXmp, NotAssociated, NotInEmbeddedFiles, NoRelationship, NotPdfA3>
        value;
};

// One sentence: what disagrees and what follows for a receiver.
std::string to_string(const Divergence& d);

struct Extracted {
    std::vector<std::byte> payload;  // the embedded invoice, not yet decoded
    std::string filename;            // as spelled in the PDF
    std::vector<Divergence> divergences;
};

}  // namespace belvarn_formats::zugferd::extract
