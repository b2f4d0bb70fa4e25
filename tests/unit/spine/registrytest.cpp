/*
 * Checks the registry that hands out services by type. An entry is either a finished object, a
 * creator that runs at the first lookup and whose result is kept, or a factory that runs at each
 * lookup, with or without parameters. The tests share the one process-wide instance, so it is
 * emptied after each of them.
 */
#include <QTest>

#include "support/registry/ServiceRegistry.h"

using vitrel::support::registry::NotRegisteredError;
using vitrel::support::registry::ServiceRegistry;

namespace {
struct Settings {
    int value = 7;
};
// The constructor asks the registry for Settings while the registry is still creating this object,
// so lookups must work from inside a creator.
struct Lazy {
    static inline int made = 0;
    int seen;
    Lazy() : seen(ServiceRegistry::instance().get<Settings>()->value) { ++made; }
};
struct Fresh {};
struct Timerish {
    int period;
    std::string name;
};
}  // namespace

class RegistryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ServiceRegistry::instance().reset(); }

    void eagerSingletonIsVisibleInsideLazyConstructors() {
        auto& r = ServiceRegistry::instance();
        auto settings = std::make_shared<Settings>();
        r.registerSingleton<Settings>(settings);
        // The counter is static and outlives a single test, so it starts from zero here.
        Lazy::made = 0;
        r.registerLazySingleton<Lazy>([] { return std::make_shared<Lazy>(); });
        QCOMPARE(Lazy::made, 0);  // registration runs no constructor

        auto first = r.get<Lazy>();
        auto second = r.get<Lazy>();
        // Two lookups but one construction: the first result is kept and shared.
        QCOMPARE(Lazy::made, 1);
        QCOMPARE(first.get(), second.get());
        QCOMPARE(first->seen, 7);
        QCOMPARE(r.get<Settings>().get(), settings.get());
    }

    void factoryGivesNewInstances() {
        auto& r = ServiceRegistry::instance();
        r.registerFactory<Fresh>([] { return std::make_shared<Fresh>(); });
        // Both objects live until the end of the expression, so the second cannot get the address
        // of the first by reuse of freed memory.
        QVERIFY(r.get<Fresh>().get() != r.get<Fresh>().get());
    }

    void factoryWithTwoParameters() {
        auto& r = ServiceRegistry::instance();
        r.registerFactoryParam<Timerish, int, std::string>([](int p, std::string n) {
            return std::make_shared<Timerish>(Timerish{p, std::move(n)});
        });
        auto a = r.get<Timerish, int, std::string>(5, "a");
        auto b = r.get<Timerish, int, std::string>(6, "b");
        QCOMPARE(a->period, 5);
        QCOMPARE(b->name, std::string("b"));
        // An entry made with parameters is not found by a lookup without them; it does not fall
        // back to default values.
        QVERIFY_THROWS_EXCEPTION(NotRegisteredError, r.get<Timerish>());
    }

    void unregisterAndMissingLookups() {
        auto& r = ServiceRegistry::instance();
        QVERIFY(!r.isRegistered<Fresh>());
        QVERIFY_THROWS_EXCEPTION(NotRegisteredError, r.get<Fresh>());
        r.registerFactory<Fresh>([] { return std::make_shared<Fresh>(); });
        QVERIFY(r.isRegistered<Fresh>());
        r.unregister<Fresh>();
        QVERIFY(!r.isRegistered<Fresh>());
        r.unregister<Fresh>();  // unregistering twice is harmless
    }

    void reRegistrationReplacesTheEntry() {
        auto& r = ServiceRegistry::instance();
        r.registerLazySingleton<Settings>([] { return std::make_shared<Settings>(Settings{1}); });
        // This lookup matters: it makes the registry keep an object with value 1. The new
        // registration must drop that object along with the old creator, or the next lookup would
        // still give 1.
        QCOMPARE(r.get<Settings>()->value, 1);
        r.registerLazySingleton<Settings>([] { return std::make_shared<Settings>(Settings{2}); });
        QCOMPARE(r.get<Settings>()->value, 2);
    }
};

QTEST_GUILESS_MAIN(RegistryTest)
#include "registrytest.moc"
