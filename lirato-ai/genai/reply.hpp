#pragma once
// Reading the service's HTTP reply: the JSON of a success, or the error it stands for.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace genai {

// A 2xx reply's JSON object. Any other status, or a body that is not a JSON object or nests
// deeper than http::max_json_depth, throws ServiceError: "<status> <STATUS>: <message>" from
// Google's error body when there is one (the message on one line, cut at 500 bytes), else
// "<status> <Reason Phrase>: the reply is not JSON: <start of the body>". Every occurrence of
// `api_key` in the message is masked.
nlohmann::json read_reply(long status, std::string_view reason, const std::string& body,
                          std::string_view api_key);

} // namespace genai
