/*
 * Builds connection names by putting random characters in front of the configured name, with
 * overloads that take a caller's generator for repeatable results.
 */
#include "app/services/amqp/ConnectionNames.h"

namespace vitrel::app::services {

std::string ConnectionNames::randomString(std::mt19937& generator) {
    // Both bounds are inclusive, hence the minus one.
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string result;
    result.reserve(kRandomLength);
    for (int i = 0; i < kRandomLength; ++i) result.push_back(kAlphabet[pick(generator)]);
    return result;
}

std::string ConnectionNames::randomString() {
    // One generator per thread, seeded on first use, so no lock is needed.
    thread_local std::mt19937 generator{std::random_device{}()};
    return randomString(generator);
}

std::string ConnectionNames::unique(std::string_view name, std::mt19937& generator) {
    return randomString(generator) + "_" + std::string(name);
}

std::string ConnectionNames::unique(std::string_view name) {
    return randomString() + "_" + std::string(name);
}

}  // namespace vitrel::app::services
