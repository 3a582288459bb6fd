quillet_add_test(sidebar SOURCES model_test.cpp LIBS quillet_sidebar)
