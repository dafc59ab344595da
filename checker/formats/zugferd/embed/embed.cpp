// Embedding, step by step: every check before anything is written, then one update,
// then the read-back that decides whether the new file is handed out.

#include "formats/zugferd/embed/embed.hpp"

namespace belvarn_formats::zugferd::embed {

template <Embeddable P>
std::expected<std::string, EmbedError> embed(std::string_view, const belvarn::validation::profile::Validated<P>&,
                                             const EmbedOptions&) {
    return std::unexpected(EmbedError{EmbedError::Extract{Error::Unreadable{"embedding is not built yet"}}});
}

Metadata Metadata::derived(const belvarn::invoice::Invoice&) { return {}; }

template std::expected<std::string, EmbedError> embed<belvarn::profiles::En16931>(
    std::string_view, const belvarn::validation::profile::Validated<belvarn::profiles::En16931>&, const EmbedOptions&);
template std::expected<std::string, EmbedError> embed<belvarn::profiles::XRechnung>(
    std::string_view, const belvarn::validation::profile::Validated<belvarn::profiles::XRechnung>&,
    const EmbedOptions&);

}  // namespace belvarn_formats::zugferd::embed
