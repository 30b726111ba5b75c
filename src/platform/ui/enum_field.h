#pragma once
// Enumerations as scene-file fields: written as one of a fixed set of texts ("center", "radial").
//
//   template <> struct EnumNames<TextAlignment> {
//       static constexpr std::pair<TextAlignment, const char*> table[] = {{TextAlignment::left,
//       "left"}, ...};
//   };
//   template <> struct FieldCodec<TextAlignment> : EnumCodec<TextAlignment> {
//       static constexpr const char* kind = "an alignment";
//   };

#include "platform/core/reflect.h"

#include <string>
#include <utility>

namespace sky {

/// Specialise with `static constexpr std::pair<E, const char*> table[]`.
template <typename E> struct EnumNames;

template <typename E> struct EnumCodec {
    /// "\"a\", \"b\" or \"c\"", for messages.
    static std::string choices() {
        std::string out;
        const auto& t = EnumNames<E>::table;
        const size_t n = std::size(t);
        for (size_t i = 0; i < n; ++i) {
            if (i > 0) out += i + 1 == n ? " or " : ", ";
            out += std::string("\"") + t[i].second + "\"";
        }
        return out;
    }
    static const char* name(E e) {
        for (const auto& [v, n] : EnumNames<E>::table)
            if (v == e) return n;
        return "?";
    }
    static Status check(const Json& v, const CheckContext&) {
        if (v.is_string()) {
            for (const auto& entry : EnumNames<E>::table)
                if (v.get_ref<const std::string&>() == entry.second) return {};
            return Error{"expected " + choices() + ", got \"" + v.get<std::string>() + "\""};
        }
        return Error{"expected " + choices() + ", got " + detail::json_kind(v)};
    }
    /// The value named by `v`, which check() accepted.
    static E parse(const Json& v) {
        for (const auto& [e, n] : EnumNames<E>::table)
            if (v.get_ref<const std::string&>() == n) return e;
        return EnumNames<E>::table[0].first;
    }
    static void assign(E& f, const Json& v, const BindContext&) { f = parse(v); }
    static Json dump(const E& e) { return name(e); }
};

} // namespace sky
