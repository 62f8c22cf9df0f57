// An ordered tree container: every node holds one value and an ordered list
// of children; the tree itself is the unnamed root whose children are the
// top-level nodes. Given values to insert and positions to insert them at;
// produces pre-order and sibling walks, subtree sizes and editing by
// linking and unlinking nodes. Walking, sizing and freeing use no recursion,
// so arbitrarily deep trees (hostile HTML) cannot exhaust the stack. Broken
// preconditions are assertion failures; running out of nodes is reported by
// the allocator.
#pragma once

#include "libdebug/Assert.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>

namespace tamrix {
namespace base {
namespace impl {

template <class T>
struct tree_node;
template <class T>
struct tree_node_base;

// Next node of a pre-order walk of the subtree below top; null at its end.
template <class T>
tree_node<T>* tree_next_pre_order(const tree_node<T>* node, const tree_node_base<T>* top);

template <class T>
struct tree_node_base {
    tree_node_base() : firstChild(nullptr), lastChild(nullptr) {}

    bool hasChildren() const { return firstChild != nullptr; }

    // Nodes below this one, at any depth.
    std::size_t size() const
    {
        std::size_t count = 0;
        for (const tree_node<T>* node = firstChild; node; node = tree_next_pre_order(node, this))
            ++count;
        return count;
    }

    tree_node<T>* firstChild;
    tree_node<T>* lastChild;
};

template <class T>
struct tree_node : tree_node_base<T> {
    explicit tree_node(const T& v) : value(v), parent(nullptr), prev(nullptr), next(nullptr) {}
    explicit tree_node(T&& v) : value(std::move(v)), parent(nullptr), prev(nullptr), next(nullptr) {}

    T value;
    // The tree itself for a top-level node; null while detached.
    tree_node_base<T>* parent;
    tree_node<T>* prev;
    tree_node<T>* next;
};

template <class T>
tree_node<T>* tree_next_pre_order(const tree_node<T>* node, const tree_node_base<T>* top)
{
    if (node->firstChild)
        return node->firstChild;
    while (node) {
        if (node->next)
            return node->next;
        const tree_node_base<T>* parent = node->parent;
        if (!parent || parent == top)
            return nullptr;
        node = static_cast<const tree_node<T>*>(parent);
    }
    return nullptr;
}

template <class T>
struct tree_iter_non_const_traits {
    typedef T value_type;
    typedef T& reference;
    typedef T* pointer;
    typedef tree_node<T>* node_pointer;
    typedef tree_node_base<T>* base_pointer;
};

template <class T>
struct tree_iter_const_traits {
    typedef T value_type;
    typedef const T& reference;
    typedef const T* pointer;
    typedef const tree_node<T>* node_pointer;
    typedef const tree_node_base<T>* base_pointer;
};

// Every node of the subtree below top (top excluded) in pre-order.
template <class Traits>
class pre_order_iterator_base {
public:
    typedef std::forward_iterator_tag iterator_category;
    typedef typename Traits::value_type value_type;
    typedef std::ptrdiff_t difference_type;
    typedef typename Traits::pointer pointer;
    typedef typename Traits::reference reference;
    typedef typename Traits::node_pointer node_pointer;
    typedef typename Traits::base_pointer base_pointer;

    pre_order_iterator_base() : m_top(nullptr), m_node(nullptr) {}
    pre_order_iterator_base(base_pointer top, node_pointer node) : m_top(top), m_node(node)
    {
        TAMRIX_ASSERT(top != node);
    }
    // Non-constant to constant.
    template <class Other>
    pre_order_iterator_base(const pre_order_iterator_base<Other>& other)
        : m_top(other.top()), m_node(other.node())
    {
    }

    reference operator*() const { return m_node->value; }
    pointer operator->() const { return &m_node->value; }

    pre_order_iterator_base& operator++()
    {
        m_node = tree_next_pre_order(m_node, m_top);
        return *this;
    }
    pre_order_iterator_base operator++(int)
    {
        pre_order_iterator_base old(*this);
        ++*this;
        return old;
    }

    template <class Other>
    bool operator==(const pre_order_iterator_base<Other>& other) const
    {
        return m_node == other.node();
    }
    template <class Other>
    bool operator!=(const pre_order_iterator_base<Other>& other) const
    {
        return m_node != other.node();
    }

    base_pointer top() const { return m_top; }
    // Null at the end.
    node_pointer node() const { return m_node; }

private:
    base_pointer m_top;
    node_pointer m_node;
};

// The children of one parent in order; the end has a null node and can be
// stepped back to the last child.
template <class Traits>
class sibling_iterator_base {
public:
    typedef std::bidirectional_iterator_tag iterator_category;
    typedef typename Traits::value_type value_type;
    typedef std::ptrdiff_t difference_type;
    typedef typename Traits::pointer pointer;
    typedef typename Traits::reference reference;
    typedef typename Traits::node_pointer node_pointer;
    typedef typename Traits::base_pointer base_pointer;

    sibling_iterator_base() : m_parent(nullptr), m_node(nullptr) {}
    sibling_iterator_base(base_pointer top, node_pointer node) : m_parent(top), m_node(node)
    {
        TAMRIX_ASSERT(top != node);
    }
    template <class Other>
    sibling_iterator_base(const sibling_iterator_base<Other>& other)
        : m_parent(other.parent()), m_node(other.node())
    {
    }

    reference operator*() const { return m_node->value; }
    pointer operator->() const { return &m_node->value; }

    sibling_iterator_base& operator++()
    {
        m_node = m_node->next;
        return *this;
    }
    sibling_iterator_base operator++(int)
    {
        sibling_iterator_base old(*this);
        ++*this;
        return old;
    }
    sibling_iterator_base& operator--()
    {
        m_node = m_node ? m_node->prev : m_parent->lastChild;
        return *this;
    }
    sibling_iterator_base operator--(int)
    {
        sibling_iterator_base old(*this);
        --*this;
        return old;
    }

    template <class Other>
    bool operator==(const sibling_iterator_base<Other>& other) const
    {
        return m_node == other.node();
    }
    template <class Other>
    bool operator!=(const sibling_iterator_base<Other>& other) const
    {
        return m_node != other.node();
    }

    base_pointer parent() const { return m_parent; }
    // Null at the end.
    node_pointer node() const { return m_node; }

private:
    base_pointer m_parent;
    node_pointer m_node;
};

} // namespace impl

template <class T, class Alloc = std::allocator<T>>
class Tree : public impl::tree_node_base<T> {
public:
    typedef impl::tree_node_base<T> node_base_type;
    typedef impl::tree_node<T> node_type;
    typedef typename std::allocator_traits<Alloc>::template rebind_alloc<node_type> allocator_type;

    typedef impl::pre_order_iterator_base<impl::tree_iter_non_const_traits<T>> iterator;
    typedef impl::pre_order_iterator_base<impl::tree_iter_const_traits<T>> const_iterator;
    typedef impl::sibling_iterator_base<impl::tree_iter_non_const_traits<T>> sibling_iterator;
    typedef impl::sibling_iterator_base<impl::tree_iter_const_traits<T>> const_sibling_iterator;

    explicit Tree(const Alloc& alloc = Alloc()) : m_alloc(alloc) {}
    ~Tree() { clear(); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    bool empty() const { return this->firstChild == nullptr; }

    // The whole tree in pre-order.
    iterator begin() { return iterator(this, this->firstChild); }
    iterator end() { return iterator(this, nullptr); }
    const_iterator begin() const { return const_iterator(this, this->firstChild); }
    const_iterator end() const { return const_iterator(this, nullptr); }

    // The subtree below top (the tree or one of its nodes) in pre-order.
    static iterator beginSubtree(node_base_type* top) { return iterator(top, top->firstChild); }
    static iterator endSubtree(node_base_type* top) { return iterator(top, nullptr); }
    static const_iterator beginSubtree(const node_base_type* top)
    {
        return const_iterator(top, top->firstChild);
    }
    static const_iterator endSubtree(const node_base_type* top)
    {
        return const_iterator(top, nullptr);
    }

    // The children of parent (the tree for the top-level nodes).
    static sibling_iterator beginChildren(node_base_type* parent)
    {
        return sibling_iterator(parent, parent->firstChild);
    }
    static sibling_iterator endChildren(node_base_type* parent)
    {
        return sibling_iterator(parent, nullptr);
    }
    static const_sibling_iterator beginChildren(const node_base_type* parent)
    {
        return const_sibling_iterator(parent, parent->firstChild);
    }
    static const_sibling_iterator endChildren(const node_base_type* parent)
    {
        return const_sibling_iterator(parent, nullptr);
    }

    // A new node holding a copy of value, before position (last child of the
    // position's parent at the end).
    sibling_iterator insert(sibling_iterator position, const T& value)
    {
        node_base_type* parent = position.parent();
        TAMRIX_ASSERT(parent != 0);
        node_type* next = position.node();
        node_type* prev = next ? next->prev : parent->lastChild;
        node_type* created = allocate(value);
        inject(created, parent, prev, next);
        return sibling_iterator(parent, created);
    }

    // A new node holding value as the last child of position's node; at the
    // end position (no node) as the last top-level node. The result walks
    // below the same top as position.
    iterator append(iterator position, const T& value)
    {
        return appendNode(position, allocate(value));
    }
    iterator append(iterator position, T&& value)
    {
        return appendNode(position, allocate(std::move(value)));
    }

    // Links a detached node between two neighbours below parent.
    void inject(node_type* node, node_base_type* parent, node_type* prev, node_type* next)
    {
        TAMRIX_ASSERT(node != 0 && node->parent == 0 && node->prev == 0 && node->next == 0);
        TAMRIX_ASSERT(parent != 0);
        TAMRIX_ASSERT(next == 0 || (next->parent == parent && next->prev == prev));
        TAMRIX_ASSERT(prev == 0 || (prev->parent == parent && prev->next == next));
        node->parent = parent;
        node->prev = prev;
        node->next = next;
        if (next)
            next->prev = node;
        else
            parent->lastChild = node;
        if (prev)
            prev->next = node;
        else
            parent->firstChild = node;
    }

    // Takes a node out of its parent's children; it and its subtree are then
    // the caller's to inject again or dealloc.
    static void unlink(node_type* node)
    {
        TAMRIX_ASSERT(node != 0);
        node_base_type* parent = node->parent;
        if (!parent)
            return;
        if (node->prev)
            node->prev->next = node->next;
        else
            parent->firstChild = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            parent->lastChild = node->prev;
        node->parent = nullptr;
        node->prev = nullptr;
        node->next = nullptr;
    }

    // Unlinks the node, then frees it and its subtree in post-order.
    void dealloc(node_type* root)
    {
        unlink(root);
        node_type* current = leftmostLeaf(root);
        for (;;) {
            node_type* following;
            if (current == root)
                following = nullptr;
            else if (current->next)
                following = leftmostLeaf(current->next);
            else
                following = static_cast<node_type*>(current->parent);
            release(current);
            if (!following)
                break;
            current = following;
        }
    }

    // Frees the node at position with its subtree; returns its next sibling.
    sibling_iterator erase(sibling_iterator position)
    {
        node_base_type* parentNode = position.parent();
        node_type* node = position.node();
        TAMRIX_ASSERT(parentNode != 0 && node != 0);
        sibling_iterator following(parentNode, node->next);
        dealloc(node);
        return following;
    }

    void clear()
    {
        while (this->firstChild)
            dealloc(this->firstChild);
    }

    // Moves the top-level nodes of source, in order, before position; source
    // ends empty. Both trees must use equal allocators.
    void splice(sibling_iterator position, Tree& source)
    {
        TAMRIX_ASSERT(&source != this);
        node_base_type* parent = position.parent();
        TAMRIX_ASSERT(parent != 0);
        node_type* next = position.node();
        while (node_type* moved = source.firstChild) {
            unlink(moved);
            inject(moved, parent, next ? next->prev : parent->lastChild, next);
        }
    }

    // Moves the top-level nodes of source, in order, to the end of the
    // children of position's node; at the end position (no node) to the end
    // of the top level. Source ends empty. Both trees must use equal
    // allocators.
    void splice(iterator position, Tree& source)
    {
        TAMRIX_ASSERT(&source != this);
        node_base_type* parent = appendParent(position);
        while (node_type* moved = source.firstChild) {
            unlink(moved);
            inject(moved, parent, parent->lastChild, nullptr);
        }
    }

private:
    typedef std::allocator_traits<allocator_type> traits;

    // The parent that append and splice add below.
    node_base_type* appendParent(iterator position)
    {
        node_base_type* parent = position.node();
        return parent ? parent : this;
    }

    static node_type* leftmostLeaf(node_type* current)
    {
        while (current->firstChild)
            current = current->firstChild;
        return current;
    }

    template <class V>
    node_type* allocate(V&& value)
    {
        node_type* created = traits::allocate(m_alloc, 1);
        try {
            traits::construct(m_alloc, created, std::forward<V>(value));
        } catch (...) {
            traits::deallocate(m_alloc, created, 1);
            throw;
        }
        return created;
    }

    iterator appendNode(iterator position, node_type* created)
    {
        node_base_type* parent = appendParent(position);
        try {
            inject(created, parent, parent->lastChild, nullptr);
        } catch (...) {
            release(created);
            throw;
        }
        return iterator(position.top(), created);
    }

    void release(node_type* node)
    {
        traits::destroy(m_alloc, node);
        traits::deallocate(m_alloc, node, 1);
    }

    allocator_type m_alloc;
};

} // namespace base
} // namespace tamrix
