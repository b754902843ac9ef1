/*
 * number_blocks.h - the elements of a script's array that holds real
 * numbers in one buffer (a numpy array of any integer, boolean or floating
 * dtype, an array.array, a memoryview of them), read from the buffer
 * itself instead of one object at a time.
 *
 * What comes out is what walking the same values as a list gives: integers
 * and booleans count as integers, floating elements as floats, and an
 * integer that does not fit a C long (a large uint64) is refused as the
 * walk refuses such a Python int.  Arrays of other element types (objects,
 * strings, complex numbers, dates) export no such buffer, or one that is
 * not taken here, and are walked item by item.
 */
#ifndef VEXLAR_PYTHON_NUMBER_BLOCKS_H
#define VEXLAR_PYTHON_NUMBER_BLOCKS_H

#include "compat.h"

class VxpNumberBlock {
public:
    /* The buffer of obj, when it holds real numbers in one of the numbers of
     * dimensions that accept lists (1 for vectors; 1 or 2 for matrices; 1 or
     * 3 for 3-D arrays) and no dimension is empty.  Anything else leaves the
     * block unusable, and no exception set. */
    VxpNumberBlock(PyObject *obj, const int *accept, int naccept);
    ~VxpNumberBlock();
    VxpNumberBlock(const VxpNumberBlock &) = delete;
    VxpNumberBlock &operator=(const VxpNumberBlock &) = delete;

    bool usable() const { return usable_; }
    /* Number of elements. */
    Py_ssize_t count() const { return count_; }
    /* Number of dimensions, and the size of dimension k (first outermost). */
    int ndim() const { return view_.ndim; }
    Py_ssize_t dim(int k) const { return view_.shape[k]; }

    /* The first n elements (n <= count()) in C order, last index fastest,
     * into out; false, with no exception set, when one of them has no kind
     * that the element type takes (a float for an integer array, an integer
     * beyond a C long).  int keeps the low 32 bits of an integer. */
    bool read(double *out, Py_ssize_t n) const;
    bool read(int *out, Py_ssize_t n) const;
    bool read(long *out, Py_ssize_t n) const;

private:
    template <typename T> bool read_as(T *out, Py_ssize_t n) const;

    Py_buffer view_;
    bool held_ = false, usable_ = false;
    int kind_ = 0;
    bool swap_ = false;
    Py_ssize_t count_ = 0;
};

#endif /* VEXLAR_PYTHON_NUMBER_BLOCKS_H */
