"""The type hints cover what the module offers, so an editor completes all of it."""

import ast
from pathlib import Path

import tracelet

STUB = Path(tracelet.__file__).with_name("tracelet.pyi")


def stub_names():
    tree = ast.parse(STUB.read_text())
    names = set()
    for node in ast.walk(tree):
        if isinstance(node, (ast.ClassDef, ast.FunctionDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
            names.add(node.target.id)
    return names


def test_every_public_name_has_a_hint():
    public = {name for name in dir(tracelet) if not name.startswith("_")}
    for kind in (tracelet.Link, tracelet.Samples, tracelet.Stream):
        public |= {name for name in dir(kind) if not name.startswith("_")}
    assert public - stub_names() == set()
