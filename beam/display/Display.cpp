#include "display/Display.h"
#include "display/TerminalDisplay.h"
#include "display/TextDisplay.h"
#include "platform/Console.h"

namespace trakona {

std::unique_ptr<Display> makeDisplay() {
    if (platform::console::isTerminal() && platform::console::inputIsTerminal())
        return std::make_unique<TerminalDisplay>();
    return std::make_unique<TextDisplay>();
}

} // namespace trakona
