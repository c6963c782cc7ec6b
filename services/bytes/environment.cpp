/*
 * Copies every entry of the process environment block into name and value pairs, in block order.
 */
#include "services/bytes/environment.h"

#include <cstring>

extern char** environ;

namespace zep::os {

std::vector<std::pair<std::string, std::string>> list_env() {
    std::vector<std::pair<std::string, std::string>> variables;
    // Stops at a null environ or at the block's terminating null entry.
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* text = *entry;
        const char* equals = std::strchr(text, '=');
        if (!equals) {
            variables.emplace_back(text, std::string());
            continue;
        }
        // Splits at the first "=", so "A=b=c" gives name A and value "b=c".
        variables.emplace_back(std::string(text, equals), std::string(equals + 1));
    }
    return variables;
}

} // namespace zep::os
