#pragma once

// The few user-defaults values the engine reads and writes (output device recovery
// flags, routing and padding switches). The application installs its settings store
// behind this interface; until it does, the engine keeps the values in memory.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orvelo::engine {

class EngineSettings {
public:
    virtual ~EngineSettings() = default;
    // Empty when the key holds no value of that type.
    virtual std::optional<bool> readBool(std::string_view key) const = 0;
    virtual std::optional<int64_t> readInteger(std::string_view key) const = 0;
    virtual void writeBool(std::string_view key, bool value) = 0;
    virtual void writeInteger(std::string_view key, int64_t value) = 0;
    virtual void remove(std::string_view key) = 0;
};

// Values kept for the life of the process; the engine's store until one is installed,
// and the store tests use.
class InMemoryEngineSettings final : public EngineSettings {
public:
    std::optional<bool> readBool(std::string_view key) const override;
    std::optional<int64_t> readInteger(std::string_view key) const override;
    void writeBool(std::string_view key, bool value) override;
    void writeInteger(std::string_view key, int64_t value) override;
    void remove(std::string_view key) override;

private:
    mutable std::mutex mutex_;
    // Bools are kept as 0 and 1, so each type reads back as the other, as user defaults do.
    std::map<std::string, int64_t, std::less<>> values_;
};

// The installed store (shared, so a reader keeps it alive across a re-install).
std::shared_ptr<EngineSettings> engineSettings();
// Null puts the in-memory store back.
void installEngineSettings(std::shared_ptr<EngineSettings> settings);

}  // namespace orvelo::engine
