/*
 * Lets the engine read and write the application's settings through a table of plain C functions.
 * The store's address travels as the context pointer; each callback casts it back and turns the
 * UTF-8 key into a QString before the call.
 */
#include "player/EngineSettingsBridge.h"

#include "core/UserDefaults.h"
#include "engine/player_api.h"

namespace orvelo {
namespace {

UserDefaults& storeOf(void* context) { return *static_cast<UserDefaults*>(context); }

// Reads give a value only when the key holds one of that type, as the engine expects.
bool readBool(void* context, const char* key, bool* value) {
    const auto stored = storeOf(context).object(QString::fromUtf8(key));
    // A missing key or another type returns false and leaves *value untouched, so a stored integer
    // 1 is not read as true.
    if (!stored || stored->typeId() != QMetaType::Bool) return false;
    *value = stored->toBool();
    return true;
}

bool readInteger(void* context, const char* key, int64_t* value) {
    const auto stored = storeOf(context).object(QString::fromUtf8(key));
    // Only LongLong matches: a value held as a plain Int is refused, although it would convert.
    if (!stored || stored->typeId() != QMetaType::LongLong) return false;
    *value = stored->toLongLong();
    return true;
}

void writeBool(void* context, const char* key, bool value) { storeOf(context).setBool(QString::fromUtf8(key), value); }

void writeInteger(void* context, const char* key, int64_t value) {
    storeOf(context).setInteger(QString::fromUtf8(key), value);
}

void removeKey(void* context, const char* key) { storeOf(context).remove(QString::fromUtf8(key)); }

}  // namespace

void installEngineSettingsBridge(UserDefaults& store) {
    const player_settings_bridge bridge{&store, readBool, readInteger, writeBool, writeInteger, removeKey};
    player_install_settings_bridge(&bridge);
}

}  // namespace orvelo
