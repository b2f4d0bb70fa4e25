#pragma once
// The process-wide service registry: one entry per type, looked up by type.
//
// Four kinds of registration:
//   registerSingleton      an instance made by the caller, returned by every lookup
//   registerLazySingleton  made by a creation function at the first lookup, then kept
//   registerFactory        made anew at every lookup
//   registerFactoryParam   made anew at every lookup from two values the caller passes

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace vitrel::support::registry {

/// Thrown by a lookup of a type that has no registration (or the wrong kind of it).
class NotRegisteredError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class ServiceRegistry {
public:
    /// The one registry of the process.
    static ServiceRegistry& instance();

    template <class T>
    void registerSingleton(std::shared_ptr<T> value) {
        Entry e;
        e.kind = Kind::Singleton;
        e.instance = std::static_pointer_cast<void>(std::move(value));
        put<T>(std::move(e));
    }

    template <class T>
    void registerLazySingleton(std::function<std::shared_ptr<T>()> create) {
        Entry e;
        e.kind = Kind::LazySingleton;
        e.create = [create = std::move(create)] {
            return std::static_pointer_cast<void>(create());
        };
        put<T>(std::move(e));
    }

    template <class T>
    void registerFactory(std::function<std::shared_ptr<T>()> create) {
        Entry e;
        e.kind = Kind::Factory;
        e.create = [create = std::move(create)] {
            return std::static_pointer_cast<void>(create());
        };
        put<T>(std::move(e));
    }

    template <class T, class P1, class P2>
    void registerFactoryParam(std::function<std::shared_ptr<T>(P1, P2)> create) {
        Entry e;
        e.kind = Kind::FactoryParam;
        e.paramFactory = std::move(create);
        put<T>(std::move(e));
    }

    /// The instance for T: the singleton, the lazily made singleton, or a new factory product.
    template <class T>
    std::shared_ptr<T> get() {
        auto it = m_entries.find(std::type_index(typeid(T)));
        if (it == m_entries.end()) throw NotRegisteredError(missing<T>());
        Entry& e = it->second;
        switch (e.kind) {
            case Kind::Singleton:
                return std::static_pointer_cast<T>(e.instance);
            case Kind::LazySingleton:
                if (!e.instance) {
                    // The creation function may look up other types and so touch the map; keep
                    // a copy of it and store the result by key afterwards.
                    auto create = e.create;
                    auto made = create();
                    auto again = m_entries.find(std::type_index(typeid(T)));
                    if (again == m_entries.end()) throw NotRegisteredError(missing<T>());
                    if (!again->second.instance) again->second.instance = std::move(made);
                    return std::static_pointer_cast<T>(again->second.instance);
                }
                return std::static_pointer_cast<T>(e.instance);
            case Kind::Factory: {
                auto create = e.create;
                return std::static_pointer_cast<T>(create());
            }
            case Kind::FactoryParam:
                break;
        }
        throw NotRegisteredError(missing<T>() + " (needs two parameters)");
    }

    /// A new instance made by the two-parameter factory of T.
    template <class T, class P1, class P2>
    std::shared_ptr<T> get(P1 p1, P2 p2) {
        auto it = m_entries.find(std::type_index(typeid(T)));
        if (it == m_entries.end() || it->second.kind != Kind::FactoryParam)
            throw NotRegisteredError(missing<T>());
        auto* create =
            std::any_cast<std::function<std::shared_ptr<T>(P1, P2)>>(&it->second.paramFactory);
        if (!create) throw NotRegisteredError(missing<T>() + " (parameter types differ)");
        auto copy = *create;
        return copy(std::move(p1), std::move(p2));
    }

    /// The singleton of T by reference; only for singletons, which live as long as the registry.
    template <class T>
    T& ref() {
        return *get<T>();
    }

    template <class T>
    bool isRegistered() const {
        return m_entries.count(std::type_index(typeid(T))) != 0;
    }

    template <class T>
    void unregister() {
        m_entries.erase(std::type_index(typeid(T)));
    }

    /// Drops every registration (tests start each case from an empty registry).
    void reset() { m_entries.clear(); }

private:
    enum class Kind { Singleton, LazySingleton, Factory, FactoryParam };
    struct Entry {
        Kind kind = Kind::Singleton;
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> create;
        std::any paramFactory;
    };

    template <class T>
    void put(Entry e) {
        m_entries.insert_or_assign(std::type_index(typeid(T)), std::move(e));
    }

    template <class T>
    static std::string missing() {
        return std::string("type is not registered: ") + typeid(T).name();
    }

    std::unordered_map<std::type_index, Entry> m_entries;
};

/// Short form of ServiceRegistry::instance().get<T>().
template <class T>
std::shared_ptr<T> locate() {
    return ServiceRegistry::instance().get<T>();
}

}  // namespace vitrel::support::registry
