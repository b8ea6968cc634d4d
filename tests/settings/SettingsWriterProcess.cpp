// A second copy of the program's settings store, driven line by line from standard input,
// so that tests can have two real processes share one settings file:
//   set <key> <text>      write a text and save
//   remove <key>          remove a key and save
//   burst <prefix> <n>    write <prefix>0 … <prefix><n-1>, saving after each
//   get <key>             print the value held in memory ("-" when none)
// Each command answers one line: "ok", "failed" or the value.
#include "core/UserDefaults.h"

#include <QString>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <settings file>\n";
        return 2;
    }
    orvelo::UserDefaults store(QString::fromLocal8Bit(argv[1]));
    std::string command;
    while (std::cin >> command) {
        std::string key;
        std::cin >> key;
        const QString name = QString::fromStdString(key);
        bool saved = true;
        if (command == "set") {
            std::string text;
            std::cin >> text;
            store.setString(name, QString::fromStdString(text));
            saved = store.flush();
        } else if (command == "remove") {
            store.remove(name);
            saved = store.flush();
        } else if (command == "burst") {
            int count = 0;
            std::cin >> count;
            for (int index = 0; index < count && saved; ++index) {
                store.setInteger(name + QString::number(index), index);
                saved = store.flush();
            }
        } else if (command == "get") {
            std::cout << store.stringValue(name).value_or(QStringLiteral("-")).toStdString() << std::endl;
            continue;
        }
        std::cout << (saved ? "ok" : "failed") << std::endl;
    }
    return 0;
}
