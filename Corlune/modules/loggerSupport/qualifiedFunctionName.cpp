/*
 * Reduces the signature text a compiler gives for a function to its qualified name. The public
 * function cuts off what would mislead a search from the end, and the helpers then read the rest
 * backwards, from the last closing parenthesis to the name before the parameters.
 */
#include <loggerSupport/loggerInterface.h>

#include <cstring>
#include <string_view>

namespace QOV_ztnv7 {

namespace {

// Position of the '(' that opens the parameter list ending at `close`.
std::size_t matchingOpenParen(std::string_view text, std::size_t close)
{
    // Counting nested pairs finds the right one: in "f(void (*)(int))" the depth returns to 0 only
    // at index 1.
    int depth = 0;
    for (std::size_t i = close + 1; i-- > 0;) {
        if (text[i] == ')')
            ++depth;
        else if (text[i] == '(' && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

// "int ns::C::f(int) const" -> "ns::C::f"
std::string functionNameOf(std::string_view signature)
{
    const std::size_t close = signature.rfind(')');
    if (close == std::string_view::npos)
        return std::string(signature);
    const std::size_t open = matchingOpenParen(signature, close);
    if (open == std::string_view::npos)
        return std::string(signature);
    const std::string_view head = signature.substr(0, open);

    // The name starts after the last blank outside template brackets.
    int angle = 0;
    // A constructor has no return type, so no blank is found and the whole head is the name.
    std::size_t start = 0;
    for (std::size_t i = head.size(); i-- > 0;) {
        const char c = head[i];
        if (c == '>')
            ++angle;
        else if (c == '<' && angle > 0)
            --angle;
        else if (c == ' ' && angle == 0) {
            start = i + 1;
            break;
        }
    }
    return std::string(head.substr(start));
}

} // namespace

std::string qualifiedFunctionName(const char* prettyFunction)
{
    if (!prettyFunction)
        return {};
    std::string_view signature(prettyFunction);
    // This suffix goes first, as its types may hold parentheses that the search for the parameter
    // list would take for its own.
    if (const std::size_t with = signature.find(" [with "); with != std::string_view::npos)
        signature = signature.substr(0, with);

    // Lambdas read "ns::f()::<lambda(int)>": name the enclosing function.
    if (const std::size_t lambda = signature.find("::<lambda"); lambda != std::string_view::npos)
        return functionNameOf(signature.substr(0, lambda)) + "::<lambda>";
    return functionNameOf(signature);
}

} // namespace QOV_ztnv7
