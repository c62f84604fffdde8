/*
 * Converts a SendTarget to and from JSON and gives it an equality and a hash that agree with each
 * other. Broadcast is the JSON string "broadcast", and a list of subscriptions is an array of
 * prefixed ids, with the prefix removed on reading and added back on writing.
 */
#include "core/model/ConsoleThread.h"

namespace pelimo::coding {

SendTarget Codec<SendTarget>::decode(const nlohmann::json &j, const CodingOptions &o)
{
    if (j.is_string()) {
        if (j.get_ref<const std::string &>() == "broadcast")
            return SendTarget::broadcast();
        // Any other string is rejected, so only the exact text "broadcast" names every member.
        throw DecodingError(DecodingError::Kind::dataCorrupted,
                            "Invalid send target: " + j.get_ref<const std::string &>());
    }
    std::vector<std::string> ids;
    // Every entry must carry the prefix, which is cut off: ["sub:a","sub:a"] gives the ids
    // {"a","a"}, repeats kept.
    for (std::string &entry : Codec<std::vector<std::string>>::decode(j, o)) {
        if (!entry.starts_with(kSubscriptionPrefix))
            throw DecodingError(DecodingError::Kind::dataCorrupted, "Invalid send target: " + entry);
        ids.push_back(entry.substr(kSubscriptionPrefix.size()));
    }
    return SendTarget::subs(std::move(ids));
}

nlohmann::json Codec<SendTarget>::encode(const SendTarget &target, const CodingOptions &)
{
    if (target.isBroadcast())
        return "broadcast";
    nlohmann::json out = nlohmann::json::array();
    for (const auto &id : target.subscriptionIds())
        out.push_back(std::string(kSubscriptionPrefix) + id);
    return out;
}

bool Codec<SendTarget>::equal(const SendTarget &a, const SendTarget &b)
{
    // A broadcast equals only a broadcast, so subs({}) and broadcast differ even though both hold
    // no ids.
    if (a.isBroadcast() || b.isBroadcast())
        return a.isBroadcast() == b.isBroadcast();
    return Codec<std::vector<std::string>>::equal(a.subscriptionIds(), b.subscriptionIds());
}

void Codec<SendTarget>::hash(Hasher &h, const SendTarget &target)
{
    // The leading 0 or 1 keeps a broadcast and an empty subscription list from hashing alike,
    // matching equal().
    if (target.isBroadcast()) {
        h.feed(0);
        return;
    }
    h.feed(1);
    Codec<std::vector<std::string>>::hash(h, target.subscriptionIds());
}

} // namespace pelimo::coding
