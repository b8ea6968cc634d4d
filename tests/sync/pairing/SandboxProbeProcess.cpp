// Prints this process's instance number and name suffix as the program reads them from its
// environment, as "<instance>|<suffix>", for the tests of that reading.
#include "sync/SyncSandbox.h"

#include <iostream>

int main() {
    std::cout << orvelo::SyncSandbox::instance() << '|' << orvelo::SyncSandbox::suffix().toStdString() << '\n';
    // Read once: a change of the variable later in the run changes nothing.
    qputenv("ZK_SYNC_INSTANCE", "7");
    std::cout << orvelo::SyncSandbox::instance() << '\n';
    return 0;
}
