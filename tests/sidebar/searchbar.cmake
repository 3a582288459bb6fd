# The search bar: its controller and field, and the item-path colouring, over the real editor script.
quillet_add_test(searchbar SOURCES searchbar_test.cpp itempathhighlighter_test.cpp LIBS quillet_sidebar)
