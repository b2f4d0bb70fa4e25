# The private RabbitMQ node of the integration tests (scripts/broker.sh), shared by every test
# folder that needs it. A test that talks to the broker calls vitrel_broker_test(<test>): it
# then runs between the fixture tests broker_start and broker_stop (defined in this folder) and
# finds the broker in its environment:
#   VITREL_TEST_AMQP_HOST, VITREL_TEST_AMQP_PORT, VITREL_TEST_AMQP_USER,
#   VITREL_TEST_AMQP_PASSWORD, VITREL_TEST_AMQP_VHOST,
#   VITREL_TEST_BROKER_SCRIPT and VITREL_TEST_BROKER_DIR (to run "ctl" against the node),
#   VITREL_TEST_SPARE_AMQP_PORT and VITREL_TEST_SPARE_BROKER_DIR (for a test that starts and
#   stops a node of its own without disturbing the shared one).
# Tests that start that node themselves call vitrel_broker_test(<test> SPARE): they share its
# port, so ctest runs them one after the other.

set(VITREL_TEST_AMQP_PORT 31720 CACHE STRING "AMQP port of the private test broker")
set(VITREL_TEST_SPARE_AMQP_PORT 31730 CACHE STRING "AMQP port of the node a test may start itself")
set(VITREL_TEST_BROKER_SCRIPT ${PROJECT_SOURCE_DIR}/scripts/broker.sh)
set(VITREL_TEST_BROKER_DIR ${PROJECT_BINARY_DIR}/broker)

function(vitrel_broker_test name)
  set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED rabbitmq)
  if("SPARE" IN_LIST ARGN)
    set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK vitrel_spare_broker)
  endif()
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
    VITREL_TEST_AMQP_HOST=127.0.0.1
    VITREL_TEST_AMQP_PORT=${VITREL_TEST_AMQP_PORT}
    VITREL_TEST_AMQP_USER=vitrel-test
    VITREL_TEST_AMQP_PASSWORD=vitrel-test
    VITREL_TEST_AMQP_VHOST=vitrel
    VITREL_TEST_BROKER_SCRIPT=${VITREL_TEST_BROKER_SCRIPT}
    VITREL_TEST_BROKER_DIR=${VITREL_TEST_BROKER_DIR}
    VITREL_TEST_SPARE_AMQP_PORT=${VITREL_TEST_SPARE_AMQP_PORT}
    VITREL_TEST_SPARE_BROKER_DIR=${PROJECT_BINARY_DIR}/broker-spare-${name})
endfunction()
