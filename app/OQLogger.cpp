#include "app/OQLogger.h"

#include "platform/foundation/Regex.h"

#include <memory>

namespace {

// Generic domains, then the two-letter country codes (retired ones kept, since old addresses
// still turn up in logs).
constexpr const char* kTopLevelDomains =
    "com|net|org|edu|gov|mil|aero|asia|biz|cat|coop|info|int|jobs|mobi|museum|name|post|pro|tel|travel|xxx|"
    "ac|ad|ae|af|ag|ai|al|am|an|ao|aq|ar|as|at|au|aw|ax|az|"
    "ba|bb|bd|be|bf|bg|bh|bi|bj|bm|bn|bo|br|bs|bt|bv|bw|by|bz|"
    "ca|cc|cd|cf|cg|ch|ci|ck|cl|cm|cn|co|cr|cs|cu|cv|cx|cy|cz|"
    "dd|de|dj|dk|dm|do|dz|ec|ee|eg|eh|er|es|et|eu|fi|fj|fk|fm|fo|fr|"
    "ga|gb|gd|ge|gf|gg|gh|gi|gl|gm|gn|gp|gq|gr|gs|gt|gu|gw|gy|hk|hm|hn|hr|ht|hu|"
    "id|ie|il|im|in|io|iq|ir|is|it|je|jm|jo|jp|ke|kg|kh|ki|km|kn|kp|kr|kw|ky|kz|"
    "la|lb|lc|li|lk|lr|ls|lt|lu|lv|ly|ma|mc|md|me|mg|mh|mk|ml|mm|mn|mo|mp|mq|mr|ms|mt|mu|mv|mw|mx|my|mz|"
    "na|nc|ne|nf|ng|ni|nl|no|np|nr|nu|nz|om|pa|pe|pf|pg|ph|pk|pl|pm|pn|pr|ps|pt|pw|py|qa|re|ro|rs|ru|rw|"
    "sa|sb|sc|sd|se|sg|sh|si|sj|Ja|sk|sl|sm|sn|so|sr|ss|st|su|sv|sx|sy|sz|"
    "tc|td|tf|tg|th|tj|tk|tl|tm|tn|to|tp|tr|tt|tv|tw|tz|ua|ug|uk|us|uy|uz|"
    "va|vc|ve|vg|vi|vn|vu|wf|ws|ye|yt|yu|za|zm|zw";

std::string buildPattern() {
    const std::string tld = std::string("(?:") + kTopLevelDomains + ")";
    // A parenthesised group inside a URL, one level of nesting deep ("wiki/A_(b_(c))").
    const std::string parenGroup = R"re(\([^\s()]*?\([^\s()]+\)[^\s()]*?\)|\([^\s]+?\))re";
    const std::string url =
        // A scheme, or a host name with a known domain followed by a path...
        R"re(\b(?:(?:https?:(?:/{1,3}|[a-z0-9%])|[a-z0-9.\-]+[.])re" + tld + R"re(/))re"
        // ...then runs without blanks or brackets, or balanced groups...
        R"re((?:[^\s()<>\{\}\[\]]+|)re" + parenGroup + R"re()+)re"
        // ...not ending in a blank, a quotation mark, a bracket or punctuation;
        R"re((?:)re" + parenGroup + R"re(|[^\s`!()\[\]\{\};:'".,<>?«»“”‘’]))re"
        // or a bare domain name that is not part of an e-mail address.
        R"re(|(?:(?<!@)[a-z0-9]+(?:[.\-][a-z0-9]+)*[.])re" + tld + R"re(\b/?(?!@))))re";
    const std::string ipv4 = R"re(\b\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}\b)re";
    const std::string telephone =
        R"re((\+?[0-9]{1,3}([ .-]?))?\(?([0-9]{3})\)?([ .-]?)([0-9]{3})([ .-]?)([0-9]{4})\b)re";
    const std::string email = R"re(\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,4}\b)re";
    return url + "|" + ipv4 + "|" + telephone + "|" + email;
}

const fnd::Regex& sanitizingRegex() {
    static const std::shared_ptr<fnd::Regex> regex = [] {
        fnd::ErrorRef error;
        auto compiled = fnd::Regex::compile(OQLogger::sanitizingPattern(), fnd::RegexOptions::CaseInsensitive, &error);
        if (!compiled) {
            std::string reason = error ? error->localizedDescription : "the sanitising pattern does not compile";
            throw RegexError(reason, fnd::Value::dictionary({{"error", fnd::Value(error)}}));
        }
        return compiled;
    }();
    return *regex;
}

}  // namespace

const std::string& OQLogger::sanitizingPattern() {
    static const std::string pattern = buildPattern();
    return pattern;
}

std::string OQLogger::sanitizeLog(std::string_view text) {
    return sanitizingRegex().replaceAll(text, kReplacement);
}
