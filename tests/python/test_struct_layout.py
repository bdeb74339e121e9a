"""Every structure the package mirrors with ctypes against the library's
own layout: the same structures, each member by name, offset and size in
declaration order, and the same sizeof. A member added on one side only,
moved or resized, fails here instead of corrupting memory."""
import ctypes

from ftsdegrade import _native


def c_layout(lib, type_name):
    """(sizeof, [(member, offset, size), ...]) as the library reports them."""
    offset, size = ctypes.c_size_t(), ctypes.c_size_t()
    assert lib.ftsd_struct_member(type_name, -1, ctypes.byref(offset), ctypes.byref(size)) is not None
    whole = size.value
    members = []
    while True:
        name = lib.ftsd_struct_member(type_name, len(members), ctypes.byref(offset), ctypes.byref(size))
        if name is None:
            return whole, members
        members.append((name.decode(), offset.value, size.value))


def test_every_ctypes_structure_has_the_libraries_layout():
    lib = _native.lib()
    c_names = []
    while (name := lib.ftsd_struct_name(len(c_names))) is not None:
        c_names.append(name.decode())
    assert sorted(c_names) == sorted(s._c_name_ for s in _native.STRUCTURES)
    # Every ctypes structure of the module is in the table.
    declared = {v for v in vars(_native).values()
                if isinstance(v, type) and issubclass(v, ctypes.Structure)}
    assert declared == set(_native.STRUCTURES)
    for s in _native.STRUCTURES:
        size, members = c_layout(lib, s._c_name_.encode())
        mirrored = [(name, getattr(s, name).offset, getattr(s, name).size) for name, _ in s._fields_]
        assert (s._c_name_, mirrored) == (s._c_name_, members)
        assert (s._c_name_, ctypes.sizeof(s)) == (s._c_name_, size)
